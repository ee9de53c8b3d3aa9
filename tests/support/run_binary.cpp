/*
 * Starts the built programs as child processes in a test's folder and collects their status,
 * output and trace. run_kelmosa writes the script and adds the headless arguments,
 * run_kelmosa_args runs the binary and, where a twin is set, repeats the run in a copy of the
 * folder, and run_program does the fork and exec for both programs. The caller gets the native
 * run's result; a twin that differs only adds a test failure.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "support/twin_run.h"

namespace fs = std::filesystem;

// Cuts each line after its first space, so "123 frame 4" gives "frame 4"; a line without a space
// is kept whole.
std::vector<std::string> RunResult::events() const {
    std::vector<std::string> out;
    for (const std::string& line : trace) {
        const std::size_t space = line.find(' ');
        out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
}

namespace {
// A file that cannot be opened reads as empty, so a run that left no trace gives no lines rather
// than an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `command` and then `args` in `folder`.
RunResult run_program(const std::vector<std::string>& command, const std::string& folder,
                      const std::vector<std::string>& args, const std::vector<std::string>& environment,
                      const RunCaps& caps = {}) {
    // The child opens these paths after changing into the folder, so `folder` has to be absolute.
    // The two files also stay among the folder's files, and the twin comparison passes over them
    // by name.
    const std::string out_path = folder + "/.stdout";
    const std::string err_path = folder + "/.stderr";
    const pid_t child = fork();
    if (child == 0) {
        // The child leaves by _exit, which skips the exit handlers and stream buffers it inherited
        // from the test process.
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int null_in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // no data folder but the test's own: an installed KELMOSA changes nothing
        const std::string nowhere = folder + "/.no-data";
        setenv("KELMOSA_DATA_FOLDERS", nowhere.c_str(), 1);
        std::vector<std::string> settings = environment;
        // putenv keeps the pointer instead of copying the text, so `settings` has to live until
        // execv. Coming after setenv, a caller's own KELMOSA_DATA_FOLDERS wins.
        for (std::string& setting : settings) putenv(setting.data());
        // A pending alarm and the resource limits below survive execv, so they bind the program
        // and not just this child's setup.
        alarm(caps.seconds != 0 ? caps.seconds : 120);  // a run that never ends fails its test instead of hanging it
        if (caps.seconds != 0) {
            const rlimit cpu{caps.seconds, caps.seconds};
            setrlimit(RLIMIT_CPU, &cpu);
        }
        if (caps.memory_bytes != 0) {
            const rlimit memory{caps.memory_bytes, caps.memory_bytes};
            setrlimit(RLIMIT_AS, &memory);
        }
        std::vector<std::string> words = command;
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : words) argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; 127 is also what a shell reports for a command it cannot
        // find.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    RunResult result;
    // A run killed by a signal is given the shell's form of status: SIGKILL, number 9, becomes
    // 137, and the alarm's SIGALRM, 14, becomes 142.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

}  // namespace

RunResult run_kelmosa_args(const ScratchDir& dir, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    const std::vector<std::string> twin = twin_command();
    std::optional<ScratchDir> twin_dir;
    // the twin has the headless host alone
    const bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();
    // The copy is made before the native run, so that both builds start from the same files and
    // neither sees what the other wrote.
    if (!twin.empty() && headless && twin_can_copy(dir.path)) copy_folder(dir.path, twin_dir.emplace().path);
    RunResult result = run_program({KELMOSA_BINARY}, dir.path, args, environment);
    if (twin_dir) {
        // where the native run is told of its own folder, the twin is told of its own
        const auto own = [&](std::vector<std::string> words) {
            for (std::string& word : words) {
                // The search goes on after the text just put in, so a replacement is never
                // searched again and the loop ends even if the new path contained the old one.
                for (std::size_t at = word.find(dir.path); at != std::string::npos;
                     at = word.find(dir.path, at + twin_dir->path.size())) {
                    word.replace(at, dir.path.size(), twin_dir->path);
                }
            }
            return words;
        };
        RunResult other = run_program(twin, twin_dir->path, own(args), own(environment));
        // Wine now and then fails to start a program at all, which then fails without
        // a word: that run is tried once more, in the folder it never reached.
        if (other.status != result.status && other.status != 0 && other.out.empty() && other.err.empty()) {
            other = run_program(twin, twin_dir->path, own(args), own(environment));
        }
        // Both folders must still exist here, since their files are compared too; twin_dir removes
        // its own when this function returns.
        const std::string difference = twin_difference({dir.path, result.status, result.out, result.err},
                                                        {twin_dir->path, other.status, other.out, other.err});
        if (!difference.empty()) ADD_FAILURE() << "the twin build differs: " << difference;
    }
    return result;
}

RunResult run_cutter(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_program({KELMOSA_CUT_BINARY}, dir.path, args, {});
}

RunResult run_cutter(const ScratchDir& dir, const std::vector<std::string>& args, const RunCaps& caps) {
    return run_program({KELMOSA_CUT_BINARY}, dir.path, args, {}, caps);
}

namespace {
std::vector<std::string> trace_lines(const ScratchDir& dir) {
    std::vector<std::string> lines;
    std::istringstream trace(slurp(dir.file(".trace")));
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    return lines;
}
}  // namespace

RunResult run_kelmosa(const ScratchDir& dir, const std::string& script,
                      const std::vector<std::string>& extra_args,
                      const std::vector<std::string>& environment) {
    dir.write_text(".script", script);
    // The names are relative to the run's folder, so the same arguments serve the twin in its
    // copy.
    std::vector<std::string> args = {"--headless", "--script", ".script", "--trace", ".trace"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    RunResult result = run_kelmosa_args(dir, args, environment);
    // Read once the run is over, and from the native folder; the twin's trace is compared as one
    // of its files.
    result.trace = trace_lines(dir);
    return result;
}
