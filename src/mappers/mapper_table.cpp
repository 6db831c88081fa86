// mapper_table.cpp: mapper numbers and the init of each supported board, in table order.
#include "mappers/board.h"
#include "mappers/boards.h"

namespace kestrel {

const MapperEntry MapperTable[] = {
    {0, initMapper0},
    {1, initMapper1},
    {2, initMapper2},
    {3, initMapper3},
    {4, initMapper4},
    {7, initMapper7},
    {8, initMapper8},
    {11, initMapper11},
    {13, initMapper13},
    {34, initMapper34},
    {-1, nullptr},
};

}  // namespace kestrel
