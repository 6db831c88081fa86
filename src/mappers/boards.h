// boards.h: the init of every supported board, as MapperTable lists them.
#pragma once

namespace kestrel {

void initMapper0();

}  // namespace kestrel
