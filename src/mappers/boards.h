// boards.h: the init of every supported board, as MapperTable lists them.
#pragma once

namespace kestrel {

void initMapper0();
void initMapper1();
void initMapper2();
void initMapper3();
void initMapper4();
void initMapper7();
void initMapper8();
void initMapper11();
void initMapper13();
void initMapper34();

}  // namespace kestrel
