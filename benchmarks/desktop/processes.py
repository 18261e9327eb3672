"""What a process and the processes below it cost, read from /proc; the
heap's own figure through gdb. For the desktop benchmarks."""
import os
import re
import subprocess

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def process_tree(root):
    """root and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue  # gone meanwhile
            children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def rollup(pid):
    """The kB figures of /proc/<pid>/smaps_rollup."""
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            name, _, rest = line.partition(":")
            if rest.strip().endswith("kB"):
                figures[name] = int(rest.split()[0])
    return figures


def memory(pid):
    """(the tree's PSS, the UI process's PSS, the UI process's anonymous PSS), in MB."""
    total = 0
    for member in process_tree(pid):
        try:
            total += rollup(member)["Pss"]
        except OSError:
            pass  # a helper that ended meanwhile costs nothing
    ui = rollup(pid)
    return total / 1024, ui["Pss"] / 1024, ui["Pss_Anon"] / 1024


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def open_files(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


# mallinfo2()'s fields, each a size_t: the bytes in use are those of the arenas' chunks and the mmapped ones.
_MALLINFO2_FIELDS, _HBLKHD, _UORDBLKS = 10, 4, 7


def heap_in_use(pid):
    """The bytes the process's allocator has handed out and not had back, in kB.

    gdb has the process call glibc's mallinfo2() (which adds up every arena)
    into a buffer and prints two of its fields: the allocator's own figure,
    with nothing added to the program and the process stopped only for the
    call. The struct comes back through the pointer the caller passes first."""
    out = subprocess.run(
        ["gdb", "--batch", "--nx", "-p", str(pid), "-iex", "set auto-solib-add off",
         "-iex", "set debuginfod enabled off", "-ex", "sharedlibrary libc.so",
         "-ex", f"set $info = (unsigned long *) ((void *(*)(unsigned long)) malloc)({_MALLINFO2_FIELDS * 8})",
         "-ex", "call ((void (*)(unsigned long *)) mallinfo2)($info)",
         "-ex", f'printf "heap %lu %lu\\n", $info[{_UORDBLKS}], $info[{_HBLKHD}]',
         "-ex", "call ((void (*)(void *)) free)($info)"],
        capture_output=True, text=True, check=True, timeout=120).stdout
    found = re.findall(r"^heap (\d+) (\d+)$", out, re.MULTILINE)
    if not found:
        raise RuntimeError(f"no mallinfo2() from process {pid}: {out[-500:]}")
    return (int(found[-1][0]) + int(found[-1][1])) / 1024
