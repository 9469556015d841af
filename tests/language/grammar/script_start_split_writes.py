#!/usr/bin/env python3
# script_start_split_writes.py VESK WORKDIR
# The start of a script (a UTF-8 byte-order mark, the start of one cut short,
# a mark or the NUL bytes of UTF-16 and UTF-32 text) is told alike whatever
# pieces it comes in: a script given to -f that is a FIFO, an included FIFO
# and standard input, their first bytes written one write at a time at every
# split, each against the same bytes read from a regular file in one read.
# A writer's next piece is written only once the run has taken the last one
# from the pipe, so that each piece is a read of its own.
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import termios
import time

VESK, WORK = sys.argv[1], sys.argv[2]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
os.chdir(WORK)

BODY = b"a = 1;\nprint a;\nbye;\n"
MARK_DROPPED = dict(status=0, said=["a = 1 []"], unsaid=["Failed to parse", "byte-order"])
CUT_EF = ("Failed to parse the character at line 1 : the byte 0xEF, the first of a UTF-8 character of 3 bytes, "
          "whose other 2 bytes do not follow (a byte-order mark, EF BB BF, cut short?")
CUT_EF_BB = ("Failed to parse the character at line 1 : the bytes EF BB, the first 2 of a UTF-8 character of 3 "
             "bytes, whose last byte does not follow (a byte-order mark, EF BB BF, cut short?")


def wide(name):
    return dict(status=1, said=["is saved as %s text, which vesk does not read" % name], unsaid=["a = 1 []"])


def refused_early(column, count, begun):
    """A start refused by its first piece, before the bytes that tell it came:
    the NUL byte that refuses it, and what its bytes may begin."""
    return dict(status=1, said=["is not a text file: it holds a NUL byte at line 1, column %d, and its first %s "
                                "(all that had come) may begin %s text, which vesk does not read either"
                                % (column, "byte" if count == 1 else "%d bytes" % count, begun)],
                unsaid=["a = 1 []"])


# FF FE, UTF-16's mark whole, is the start of UTF-32's too (FF FE 00 00).
BOTH_MARKS = wide("UTF-16 or UTF-32")

# The bytes, where they are split into writes (each list the offsets of the
# cuts, or the cuts with what the run does where it differs), and what the
# run does, by hand. A first piece that refuses the input whatever follows
# (a NUL byte, UTF-16's mark) is refused at once, naming what it may begin.
CASES = [
    ("the mark whole", b"\xEF\xBB\xBF" + BODY, [[1], [2], [1, 2], [3], [4]], MARK_DROPPED),
    ("EF and then text", b"\xEF" + BODY, [[1]],
     dict(status=1, said=[CUT_EF, "a = 1 []"], unsaid=["byte-order mark (the bytes"])),
    ("EF BB and then text", b"\xEF\xBB" + BODY, [[1], [2]],
     dict(status=1, said=[CUT_EF_BB, "a = 1 []"], unsaid=["byte-order mark (the bytes"])),
    ("EF and the end", b"\xEF", [],
     dict(status=1, said=[CUT_EF], unsaid=["byte-order mark (the bytes"])),
    ("EF BB and the end", b"\xEF\xBB", [[1]],
     dict(status=1, said=[CUT_EF_BB], unsaid=["byte-order mark (the bytes"])),
    ("UTF-16 LE with its mark", b"\xFF\xFE" + BODY.decode().encode("utf-16-le"), [[1], ([2], BOTH_MARKS), [3]],
     wide("UTF-16")),
    ("UTF-16 BE with its mark", b"\xFE\xFF" + BODY.decode().encode("utf-16-be"), [[1], [3]], wide("UTF-16")),
    ("UTF-16 LE without a mark", BODY.decode().encode("utf-16-le"),
     [[1], ([3], refused_early(2, 3, "UTF-16")), ([5], refused_early(2, 5, "UTF-16"))], wide("UTF-16")),
    ("UTF-32 LE with its mark", b"\xFF\xFE\0\0" + BODY.decode().encode("utf-32-le"),
     [[1], ([2], BOTH_MARKS), ([1, 3], refused_early(3, 3, "UTF-16 or UTF-32"))], wide("UTF-32")),
    ("a NUL byte first", b"\0" + BODY, [[1]], dict(status=1, said=["holds a NUL byte at line 1, column 1"],
                                                    unsaid=["a = 1 []"])),
]

failed = False


def fail(what, out):
    global failed
    failed = True
    print("FAIL: " + what)
    print("  " + "\n  ".join(out.splitlines()[-8:]))


def unread(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def feed(fd, data, cuts):
    """Writes data in the pieces the cuts give, each once the last is read."""
    bounds = [0] + cuts + [len(data)]
    try:
        for begin, end in zip(bounds, bounds[1:]):
            os.write(fd, data[begin:end])
            deadline = time.monotonic() + 20
            while unread(fd) > 0 and time.monotonic() < deadline:
                time.sleep(0.002)
            # The run's read returns with what it took before the next piece.
            time.sleep(0.05)
    except BrokenPipeError:
        pass  # the run refused the input and ended


def open_fifo_to_write(path, run):
    """The FIFO's write end, once the run has opened it to read."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and run.poll() is None:
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
            return fd
        except OSError:
            time.sleep(0.01)
    return None


def start_on_fifo(kind, common):
    """Starts the run on a new FIFO start.fifo, its script where kind is
    "fifo", else included by main.zuv: the run and the FIFO's write end
    (None where the run ended before it opened the FIFO)."""
    if os.path.exists("start.fifo"):
        os.remove("start.fifo")
    os.mkfifo("start.fifo")
    with open("main.zuv", "wb") as f:
        f.write(b'include "start.fifo";\nbye;\n')
    script = "start.fifo" if kind == "fifo" else "main.zuv"
    p = subprocess.Popen([VESK, "-n", "-f", script], stdin=subprocess.DEVNULL, **common)
    return p, open_fifo_to_write("start.fifo", p)


def run(kind, data, cuts):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    # The output goes to a file: a pipe that nobody reads while the input is
    # written could fill.
    log = open("out.txt", "wb")
    common = dict(stdout=log, stderr=subprocess.STDOUT, env=env)
    if kind == "file":
        with open("start.zuv", "wb") as f:
            f.write(data)
        p = subprocess.Popen([VESK, "-n", "-f", "start.zuv"], stdin=subprocess.DEVNULL, **common)
    elif kind == "stdin":
        p = subprocess.Popen([VESK, "-n"], stdin=subprocess.PIPE, **common)
        feed(p.stdin.fileno(), data, cuts)
        try:
            p.stdin.close()
        except BrokenPipeError:
            pass
        p.stdin = None
    else:
        p, fd = start_on_fifo(kind, common)
        if fd is not None:
            feed(fd, data, cuts)
            os.close(fd)
    ended = ""
    try:
        p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        ended = "\n(no end within 60 s)"
    log.close()
    with open("out.txt", "rb") as f:
        return p.returncode, f.read().decode("utf-8", "replace") + ended


for name, data, splits, whole in CASES:
    for kind in ("file", "fifo", "include", "stdin"):
        for split in [[]] + ([] if kind == "file" else splits):
            cuts, want = split if isinstance(split, tuple) else (split, whole)
            what = "%s, %s, %s" % (name, kind, "in one write" if not cuts else "written in pieces cut at %s" % cuts)
            status, out = run(kind, data, cuts)
            if status != want["status"]:
                fail("%s: status %d, expected %d" % (what, status, want["status"]), out)
            for text in want["said"]:
                if not any(text in line for line in out.splitlines()):
                    fail("%s: no line says %r" % (what, text), out)
            for text in want["unsaid"]:
                if text in out:
                    fail("%s: says %r" % (what, text), out)


def answered_before_the_rest(kind, data, cut, answer, count=1):
    """Writes data[:cut], waits until the run's output holds `answer` `count`
    times, then writes the rest: whether the answer came before the rest was
    written. A run that holds its answer until the rest comes leaves the
    writer waiting for it; the writer gives up after 30 s, so that such a
    fault fails, and does not hang."""
    env = dict(os.environ, OMP_NUM_THREADS="1")
    log = open("out.txt", "wb")
    common = dict(stdout=log, stderr=subprocess.STDOUT, env=env)
    if kind in ("stdin", "interactive"):
        p = subprocess.Popen([VESK] + (["-n"] if kind == "stdin" else []), stdin=subprocess.PIPE, **common)
        fd = p.stdin.fileno()
    else:
        p, fd = start_on_fifo(kind, common)
    answered = False
    try:
        os.write(fd, data[:cut])
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            # Whether the run had ended before its output is read: a run
            # that answered and ended between the two is not missed.
            ended = p.poll() is not None
            with open("out.txt", "rb") as f:
                if f.read().count(answer) >= count:
                    answered = True
                    break
            if ended:
                break
            time.sleep(0.01)
        os.write(fd, data[cut:])
    except (BrokenPipeError, TypeError):
        pass  # the run refused the input and ended (or never opened the FIFO)
    finally:
        if kind in ("stdin", "interactive"):
            try:
                p.stdin.close()
            except BrokenPipeError:
                pass
            p.stdin = None
        elif fd is not None:
            os.close(fd)
    try:
        p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    log.close()
    with open("out.txt", "rb") as f:
        return answered, f.read().decode("utf-8", "replace")


# A first piece that refuses the input whatever follows is refused before the
# writer writes on; a lone first byte that is a token of its own is scanned
# at once (a ";" typed alone earns the prompt that follows a statement).
UTF16 = b"\xFF\xFE" + BODY.decode().encode("utf-16-le")
ORDER = [
    ("a NUL byte", b"\0" + BODY, 1, b"holds a NUL byte at line 1, column 1", 1, ("fifo", "include", "stdin")),
    ("a byte and a NUL byte", b"p\0" + BODY, 2, b"holds a NUL byte at line 1, column 2", 1, ("fifo", "stdin")),
    ("UTF-16's mark", UTF16, 2, b"is saved as UTF-16 or UTF-32 text", 1, ("fifo", "include", "stdin")),
    ("a lone \";\"", b";bye;\n", 1, b"VESK> ", 2, ("interactive",)),
]
for name, data, cut, answer, count, kinds in ORDER:
    for kind in kinds:
        answered, out = answered_before_the_rest(kind, data, cut, answer, count)
        if not answered:
            fail("%s written first, %s: the run did not answer %r before the rest was written"
                 % (name, kind, answer.decode()), out)

if not failed:
    print("a script's first bytes are told alike whatever writes they come in, as -f, include and standard input")
sys.exit(1 if failed else 0)
