#!/usr/bin/env python3
"""Runs every shell block of the README's cutting section and of the man pages'
EXAMPLES, as a user pastes them: in order, in a fresh folder, each block in its own
shell that starts where the one before it ended (its folder and its exports). Each
must exit 0 and leave every file it names (after -o, --json, --trace, shot, or a
`>`, and a sprite a script types at the save prompt) in the folder it ends in.

usage: doc_examples_test.py README MAN_DIR KELMOSA KELMOSA_CUT RUN_DIR DATA_DIR
"""
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

failures = []


def fail(where, why):
    failures.append(f"{where}: {why}")
    print(f"doc_examples: {where}: {why}", file=sys.stderr)


def readme_blocks(path):
    """The ```sh blocks of the section "Cutting from the command line"."""
    text = open(path, encoding="utf-8").read()
    section = re.search(r"^## Cutting from the command line\n(.*?)(?=^## )", text, re.S | re.M)
    if not section:
        return None
    return re.findall(r"^```sh\n(.*?)^```$", section.group(1), re.S | re.M)


def man_blocks(path, data_dir):
    """The literal blocks of EXAMPLES, with the data folder the build fills. A line
    starting with "# " is a heading only outside a block: in one, it is a comment."""
    blocks, block, section = [], None, None
    for line in open(path, encoding="utf-8"):
        if line.rstrip("\n") == "```":
            if block is None:
                block = ""
            else:
                if section == "EXAMPLES":
                    blocks.append(block.replace("@DATADIR@", data_dir))
                block = None
        elif block is not None:
            block += line
        elif line.startswith("# "):
            section = line[2:].strip()
    return blocks


def named_outputs(block):
    """The files a block says it writes: patterns with {fields} as globs."""
    names = []
    # a sprite name typed in a script is a save
    for m in re.finditer(r"^type\s+(\S+\.spr)$", block, re.M):
        names.append(m.group(1))
    # a command quoted as one word (pack --from '...') writes nothing of its own
    block = re.sub(r"--from\s+'[^'\n]*'", "--from ''", block)
    for m in re.finditer(r"(?:-o|--json|--trace|^shot|[^0-9<>]>)\s+('[^']*'|\"[^\"]*\"|[^\s;&|]+)", block, re.M):
        name = shlex.split(m.group(1))[0]
        if name != "-" and not name.startswith("/dev/"):
            names.append(re.sub(r"\{[^}]*\}", "*", name))
    return names


def sealed_path(path, shadow):
    """PATH behind a folder whose kelmosa and kelmosa-cut are not found, so that an
    installed one never answers, only what the docs put on it; the rest of PATH
    (bash and all) stays."""
    os.makedirs(shadow, exist_ok=True)
    for name in ("kelmosa", "kelmosa-cut"):
        stub = os.path.join(shadow, name)
        with open(stub, "w") as out:
            out.write('#!/bin/sh\necho "$0: not on PATH" >&2\nexit 127\n')
        os.chmod(stub, 0o755)
    return shadow + os.pathsep + path


def run_block(block, cwd, env, state, timeout=120):
    """One block in a shell of its own, as a user pastes it: its run (output and
    errors together, as bytes), then the folder and exports it ends with, which the
    next block starts from. `state` is a folder for them."""
    keep = f'trap \'pwd > "{state}/pwd"; env -0 > "{state}/env"\' EXIT\n'
    run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", keep + block], cwd=cwd, env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    if run.returncode == 0:
        cwd = open(os.path.join(state, "pwd")).read().strip()
        env = dict(e.split("=", 1) for e in open(os.path.join(state, "env")).read().split("\0") if "=" in e)
    return run, cwd, env


def run_blocks(where, blocks, cwd, env, scratch):
    state = os.path.join(scratch, "state")
    os.makedirs(state, exist_ok=True)
    for number, block in enumerate(blocks, 1):
        here = f"{where}, block {number}"
        if "\\" in block and where.endswith(".scd"):
            fail(here, "a backslash, which scdoc drops from a literal block")
        run, cwd, env = run_block(block, cwd, env, state)
        if run.returncode != 0:
            fail(here, f"exit status {run.returncode}:\n{block}\n{run.stdout.decode(errors='replace')}")
            return
        for name in named_outputs(block):
            found = [f for f in glob.glob(os.path.join(cwd, name)) if os.path.getsize(f) > 0]
            if not found:
                fail(here, f"wrote no {name} in {cwd}")


def main():
    readme, man_dir, kelmosa, kelmosa_cut, run_dir, data_dir = sys.argv[1:7]
    base_env = dict(os.environ)
    for name in ("KELMOSA_DATA", "XDG_DATA_HOME", "XDG_DATA_DIRS"):
        base_env.pop(name, None)
    shadow = tempfile.TemporaryDirectory()
    base_env["PATH"] = sealed_path(base_env.get("PATH", "/usr/bin:/bin"), shadow.name)

    # The README is read at the top of a tree that tools/run.sh has built.
    blocks = readme_blocks(readme)
    if not blocks:
        fail("README.md", "no shell blocks in \"Cutting from the command line\"")
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        built = os.path.join(tree, "build-release")
        os.makedirs(built)
        os.symlink(kelmosa_cut, os.path.join(built, "kelmosa-cut"))
        os.symlink(run_dir, os.path.join(built, "run"))
        env = dict(base_env, HOME=os.path.join(scratch, "home"))
        os.makedirs(env["HOME"])
        run_blocks("README.md", blocks or [], tree, env, scratch)

    # The man pages are read with KELMOSA installed: both programs on PATH, the
    # data in its folder.
    pages = sorted(glob.glob(os.path.join(man_dir, "*.scd")))
    for page in pages:
        blocks = man_blocks(page, data_dir)
        if not blocks:
            fail(os.path.basename(page), "no examples in EXAMPLES")
            continue
        with tempfile.TemporaryDirectory() as scratch:
            bin_dir = os.path.join(scratch, "bin")
            os.makedirs(bin_dir)
            os.symlink(kelmosa, os.path.join(bin_dir, "kelmosa"))
            os.symlink(kelmosa_cut, os.path.join(bin_dir, "kelmosa-cut"))
            home = os.path.join(scratch, "home")
            os.makedirs(home)
            env = dict(base_env, HOME=home, PATH=bin_dir + os.pathsep + base_env["PATH"],
                       KELMOSA_DATA=data_dir, XDG_DATA_HOME=os.path.join(scratch, "none"),
                       XDG_DATA_DIRS=os.path.join(scratch, "none"))
            run_blocks(os.path.basename(page), blocks, home, env, scratch)

    if failures:
        sys.exit(1)
    print(f"doc_examples: ok, the README and {len(pages)} man pages")


if __name__ == "__main__":
    main()
