// mapper_table.cpp: mapper numbers and the init of each supported board, in table order.
#include "mappers/board.h"
#include "mappers/boards.h"

namespace kestrel {

const MapperEntry MapperTable[] = {
    {0, initMapper0},
    {-1, nullptr},
};

}  // namespace kestrel
