#!/usr/bin/env python3
"""kelmosa-cut.exe under Wine must do what kelmosa-cut does, byte for byte: every
shell block of the README's cutting section and of kelmosa-cut(1)'s EXAMPLES, then
a round of every picture kind read and written, runs once with each, in a folder of
the same path; each block's status and output, and every file left, must match.

usage: cutter_parity_test.py KELMOSA_CUT WINDOWS_BUILD README MAN_PAGE RUN_DIR DATA_DIR FIXTURES
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import doc_examples_test as docs  # noqa: E402

# Each kind the readers take, converted to each kind the writers make, and described.
PICTURES = ["pillow-8bit.gif", "imagemagick-anim.gif", "netpbm-4bit.bmp", "imagemagick-rle8.bmp",
            "jdk-top-down-1bit.bmp", "netpbm-8planes.ilbm", "grafx2-256.pbm", "pillow-type9.tga",
            "netpbm-grey4.png"]
ROUND = "\n".join(
    ["mkdir -p kinds"]
    + [f"kelmosa-cut convert pictures/{name} -o 'kinds/{name}.{kind}'" for name in PICTURES
       for kind in ("png", "bmp", "gif", "pcx", "raw")]
    + [f"kelmosa-cut info pictures/{name} --json > kinds/{name}.json" for name in PICTURES]
    + ["kelmosa-cut grid pictures/imagemagick-anim.gif --all-frames --cell 19x11 -o 'kinds/frame_{i}.spr' --json -",
       "kelmosa-cut cut pictures/netpbm-8planes.ilbm --box=-3,-3,20,9 -o kinds/corner.spr",
       "kelmosa-cut info kinds/corner.spr",
       # a path from the root, which Windows reads as one on the current drive
       'kelmosa-cut convert "$PWD/pictures/netpbm-4bit.bmp" -o "$PWD/kinds/rooted.png"',
       'kelmosa-cut info "$PWD/kinds/rooted.png"',
       # refusals: the same line and status
       "kelmosa-cut convert pictures/missing.gif -o kinds/x.png || echo status $?",
       "kelmosa-cut cut pictures/pillow-8bit.gif --box 0,0 -o kinds/x.spr || echo status $?",
       "kelmosa-cut convert pictures/pillow-8bit.gif -o kinds/x.jpg || echo status $?"]) + "\n"


def run_world(blocks, folder, env):
    """Each block's status and output, run as doc_examples runs them."""
    state = os.path.join(folder, ".state")
    os.makedirs(state, exist_ok=True)
    cwd, seen = folder, []
    for block in blocks:
        run, cwd, env = docs.run_block(block, cwd, env, state, timeout=300)
        seen.append((run.returncode, run.stdout))
        if run.returncode != 0:
            break
    shutil.rmtree(state)
    return seen


def differences(a, b, where=""):
    """Names that are in one tree only or differ in their bytes."""
    found = []
    c = filecmp.dircmp(a, b, ignore=["build-release"])  # the programs themselves
    found += [f"{where}{n}: only in the Linux run" for n in c.left_only]
    found += [f"{where}{n}: only in the Windows run" for n in c.right_only]
    for n in c.common_files:
        if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False):
            found.append(f"{where}{n}: differs")
    for n in c.common_dirs:
        found += differences(os.path.join(a, n), os.path.join(b, n), f"{where}{n}/")
    return found


def main():
    cutter, build, readme, man_page, run_dir, data_dir, fixtures = map(os.path.abspath, sys.argv[1:8])
    exe = os.path.join(build, "kelmosa-cut.exe")
    if not os.path.isfile(exe):
        print(f"no Windows build at {build} (tools/windows.sh --build-only makes it): skipped")
        sys.exit(77)
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    env = dict(os.environ, WINEPREFIX=os.path.join(build, "wine"))
    for name in ("KELMOSA_DATA", "XDG_DATA_HOME", "XDG_DATA_DIRS"):
        env.pop(name, None)
    server = "/usr/lib/wine/wineserver"
    subprocess.run([server, "-p"], env=env, stderr=subprocess.DEVNULL)
    try:
        # Wine's services, started by the first program, would hold a block's output open
        subprocess.run([os.path.join(top, "tools", "wine-run.sh"), "wineboot", "--init"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        readme_blocks = docs.readme_blocks(readme)
        man_blocks = docs.man_blocks(man_page, data_dir)
        if not readme_blocks or not man_blocks:
            sys.exit("cutter_parity: no examples found in the README or the man page")
        with tempfile.TemporaryDirectory() as scratch:
            work = os.path.join(scratch, "work")

            def run_as(world, program_text):
                """The blocks with this world's kelmosa-cut, left in scratch/WORLD."""
                bin_dir = os.path.join(scratch, f"bin-{world}")
                shutil.rmtree(bin_dir, ignore_errors=True)
                shutil.rmtree(os.path.join(scratch, world), ignore_errors=True)
                os.makedirs(bin_dir)
                program = os.path.join(bin_dir, "kelmosa-cut")
                if program_text is None:
                    os.symlink(cutter, program)
                else:
                    with open(program, "w") as out:
                        out.write(program_text)
                    os.chmod(program, 0o755)
                # the README reads its tree: build-release/ with the program and run/
                tree = os.path.join(work, "tree")
                os.makedirs(os.path.join(tree, "build-release"))
                os.symlink(program, os.path.join(tree, "build-release", "kelmosa-cut"))
                os.symlink(run_dir, os.path.join(tree, "build-release", "run"))
                home = os.path.join(work, "home")
                os.makedirs(home)
                shutil.copytree(fixtures, os.path.join(home, "kinds-source", "pictures"))
                world_env = dict(env, HOME=home, PATH=bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
                seen = run_world(readme_blocks, tree, world_env)
                seen += run_world(man_blocks, home, world_env)
                seen += run_world([ROUND], os.path.join(home, "kinds-source"), world_env)
                os.rename(work, os.path.join(scratch, world))
                return seen

            linux_seen = run_as("linux", None)
            if any(status != 0 for status, _ in linux_seen):
                sys.exit(f"cutter_parity: a block failed with the Linux build:\n{linux_seen[-1][1].decode()}")
            wine = f'#!/bin/sh\nexec "{top}/tools/wine-run.sh" "{exe}" "$@"\n'

            def problems_of(seen):
                found = []
                for number, (mine, theirs) in enumerate(zip(linux_seen, seen), 1):
                    if mine != theirs:
                        found.append(f"block {number}: status {mine[0]} and output\n{mine[1].decode()}\n"
                                     f"under Wine: status {theirs[0]} and output\n{theirs[1].decode(errors='replace')}")
                if len(seen) != len(linux_seen):
                    found.append(f"under Wine {len(seen)} blocks ran of {len(linux_seen)}")
                return found + differences(os.path.join(scratch, "linux"), os.path.join(scratch, "windows"))

            problems = problems_of(run_as("windows", wine))
            if problems:
                # Wine now and then fails to start a program at all: a second run decides
                print(f"cutter_parity: the first run under Wine differed ({problems[0].splitlines()[0]}); once more")
                problems = problems_of(run_as("windows", wine))
        for p in problems:
            print(f"cutter_parity: {p}", file=sys.stderr)
        if problems:
            sys.exit(1)
        print(f"cutter_parity: ok, {len(linux_seen)} blocks, the same under Wine")
    finally:
        subprocess.run([server, "-k"], env=env, stderr=subprocess.DEVNULL)


main()
