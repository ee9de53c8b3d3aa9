// The cutter's command line, shared by the program and its cut lists.
#pragma once

#include <string>
#include <vector>

struct CutRun;

// Parses one command, the words without the program's name, and plans its outputs
// into `run`. Throws a Failure; a usage error carries EXIT_USAGE. Inside a cut list
// `run` and --help are refused.
void plan_command(CutRun& run, const std::vector<std::string>& words, bool in_cut_list);

int kelmosa_cut_main(int argc, char** argv);
