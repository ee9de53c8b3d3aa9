// kelmosa-cut: cuts sprites out of pictures as the editor's save does, from the command line.
#include "cut/command_line.h"

int main(int argc, char** argv) { return kelmosa_cut_main(argc, argv); }
