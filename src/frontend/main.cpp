// main.cpp: kestrel [IMAGE]: the desktop front end.
#include "frontend/shell.h"

int main(int argc, char** argv) { return kestrel::frontend::runKestrel(argc, argv); }
