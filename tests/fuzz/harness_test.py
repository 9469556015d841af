#!/usr/bin/env python3
"""Checks of the fuzz harness itself: how a run is sorted into its class, the
signature a finding is kept under, and the result-file checker.

usage: harness_test.py CHECKER SCRATCH_FOLDER
"""

import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fuzz  # noqa: E402

CHECKER = None
SCRATCH = None

ASAN_REPORT = """=================================================================
==4711==ERROR: AddressSanitizer: global-buffer-overflow on address 0x55d0c0a1b2c3 at pc 0x55d0c0 bp 0x7ff sp 0x7fe
READ of size 2 at 0x55d0c0a1b2c3 thread T0
    #0 0x55d0c0a1 in yylex() src/language/grammar/zuvscanner.cpp:1234
    #1 0x55d0c0b2 in yyparse() src/language/grammar/zuvparser.cpp:99
"""


class Classify(unittest.TestCase):
    def test_each_class(self):
        stepping = "Transient Analysis\nStep = 17\n"
        cases = [
            # status, output, timed out, script, class
            (0, "Model name is being set\nAnalysis End\n", False, b"bye;", "success"),
            (1, "Error: (add_node) node 3 already exists\n", False, b"", "refusal"),
            (0, "ERROR! Domain::addLoadPattern - cannot add\n", False, b"", "failure-status-0"),
            (0, "Error: could not include \"x.zuv\".\n", False, b"", "failure-status-0"),
            (0, "line one\nReturning control to user!\n", False, b"", "failure-status-0"),
            (0, "HDF5-DIAG: Error detected in HDF5 (1.10.8) thread 0:\n", False, b"", "failure-status-0"),
            # A word holding ERROR inside it is no failure line.
            (0, "TERRORS are words\n", False, b"", "success"),
            (-signal.SIGSEGV, "", False, b"", "crash"),
            (-signal.SIGABRT, "free(): invalid pointer\n", False, b"", "crash"),
            # Caught by vesk's own handler, which then ends with a status.
            (1, "Caught SIGSEGV: the run stops\n", False, b"", "crash"),
            (0, "terminate called after throwing an instance of 'std::out_of_range'\n", False, b"", "crash"),
            # The script's lines shown around a syntax error quote its
            # comments, which may tell of a crash or a sanitizer's report.
            (255, "line    5: // the run ended \"Caught SIGSEGV!\" with status 11\n"
                  "line    6: // reject: runtime error: std::bad_alloc\n"
                  "line    7: model name \"a\" \"b\";\n`\"b\"` does not fit here\n", False, b"", "refusal"),
            (1, "line    7: add node\nCaught SIGSEGV!\n", False, b"", "crash"),
            (1, ASAN_REPORT, False, b"", "sanitizer"),
            (0, "src/a.cpp:10:5: runtime error: signed integer overflow\n", False, b"", "sanitizer"),
            (1, "==1==ERROR: AddressSanitizer: requested allocation size 0x10000000000 exceeds maximum supported "
                "size of 0x10000000000 (allocation-size-too-big)\n", False, b"", "out-of-memory"),
            (None, "Model name\n", True, b"x = 1;\n", "hang"),
            (None, "Model name\n", True, b"while i < 10 { i = i + 1; };\n", "hang-in-loop"),
            (None, stepping, True, b"simulate 1e308 steps;\n", "long-run"),
            # A verbose step prints its matrices after the step's line.
            (None, "Static Analysis: [  803/100000000]\n" + "0  0.33333  0\n" * 1500, True, b"", "long-run"),
            # Endless output long after the last step is no stepping.
            (None, stepping + "WARNING: could not add load pattern\n" * 5000, True, b"", "hang"),
            # A run killed by the time limit's own SIGKILL is not a crash.
            (None, "", True, b"", "hang"),
        ]
        for status, output, timed_out, script, expected in cases:
            with self.subTest(output=output[:40], status=status):
                self.assertEqual(fuzz.classify(status, output, timed_out, script), expected)

    def test_loop_in_an_included_file(self):
        # A time-out where a file the script includes, or one that file
        # includes, holds the loop is the script's own endless loop; an
        # include of a file without one (or of none that exists, or of
        # itself) leaves it a hang.
        folder = os.path.join(SCRATCH, "includes")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "fixtures"))
        files = {
            "fixtures/loop.zuv": b"i = 0;\nwhile i < 10 { i = i + 1; };\n",
            "fixtures/middle.zuv": b'include "fixtures/loop.zuv";\n',
            "fixtures/plain.zuv": b"x = 1;\n",
            "fixtures/self.zuv": b'include "fixtures/self.zuv";\n',
        }
        for name, text in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(text)
        cases = [
            (b'include "fixtures/loop.zuv";\n', "hang-in-loop"),
            (b'x = 2; include  "fixtures/middle.zuv"; bye;\n', "hang-in-loop"),
            (b'include "fixtures/plain.zuv";\n', "hang"),
            (b'include "fixtures/missing.zuv";\n', "hang"),
            (b'include "fixtures/self.zuv";\n', "hang"),
        ]
        for script, expected in cases:
            with self.subTest(script=script):
                self.assertEqual(fuzz.classify(None, "Model name\n", True, script, (), folder), expected)
        # Without the folder it ran in, only the script itself is read.
        self.assertEqual(fuzz.classify(None, "", True, cases[0][0]), "hang")

    def test_failure_the_seed_expects_with_status_0(self):
        # The seed test holds this message for part of a successful run: with
        # other numbers in it, it still is; another failure line is not.
        expected = (fuzz.without_numbers("Error: Surface Area for the contact element Tag 4 is zero"),)
        ok = "Error: Surface Area for the contact element Tag 5 is zero. Check the normal vector 0 0 1\n"
        self.assertEqual(fuzz.classify(0, ok, False, b"", expected), "success")
        bad = ok + "ERROR! Domain::addLoadPattern - cannot add\n"
        self.assertEqual(fuzz.classify(0, bad, False, b"", expected), "failure-status-0")
        self.assertIn("addLoadPattern", fuzz.first_failure(bad, expected))
        # A non-zero status stays a refusal whatever it printed.
        self.assertEqual(fuzz.classify(1, bad, False, b"", expected), "refusal")

    def test_seeds_take_expected_failures_only_from_tests_that_end_0(self):
        # Two script tests of a tree of their own, expecting the same failure
        # line: the one that ends 0 vouches for it, the one that ends 1 not.
        root = os.path.join(SCRATCH, "seed_tree")
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(os.path.join(root, "tests", "scripts"))
        os.makedirs(os.path.join(root, "examples"))
        line = "// expect: Error: Surface Area for the contact element Tag 4 is zero\n"
        for name, status in (("ends_0.zuv", ""), ("ends_1.zuv", "// status: 1\n")):
            with open(os.path.join(root, "tests", "scripts", name), "w") as f:
                f.write(status + line + "bye;\n")
        kept = fuzz.ROOT
        fuzz.ROOT = root
        try:
            by_name = {name: expected for name, _, _, _, expected in fuzz.seeds()}
        finally:
            fuzz.ROOT = kept
        self.assertTrue(any("Surface Area" in e for e in by_name["ends_0.zuv"]))
        self.assertEqual(by_name["ends_1.zuv"], ())
        # A test of the tree that ends non-zero vouches for no failure message.
        by_name = {name: expected for name, _, _, _, expected in fuzz.seeds()}
        self.assertEqual(by_name["cmd_brick_errors.zuv"], ())

    def test_signature_ignores_addresses_and_numbers(self):
        other = ASAN_REPORT.replace("0x55d0c0a1b2c3", "0x7f0011223344").replace("4711", "99")
        self.assertEqual(fuzz.signature("sanitizer", ASAN_REPORT, ""), fuzz.signature("sanitizer", other, ""))
        elsewhere = ASAN_REPORT.replace("in yylex()", "in yyrestart()")
        self.assertNotEqual(fuzz.signature("sanitizer", ASAN_REPORT, ""),
                            fuzz.signature("sanitizer", elsewhere, ""))
        # Hangs are told apart by their seed and the last line they printed.
        stuck = "Model name\nStep = 17\n"
        self.assertEqual(fuzz.signature("hang", stuck, "", (), "a.zuv"),
                         fuzz.signature("hang", stuck.replace("17", "90"), "", (), "a.zuv"))
        self.assertNotEqual(fuzz.signature("hang", stuck, "", (), "a.zuv"),
                            fuzz.signature("hang", stuck, "", (), "b.zuv"))
        self.assertNotEqual(fuzz.signature("hang", stuck, "", (), "a.zuv"),
                            fuzz.signature("hang", "Model name\n", "", (), "a.zuv"))
        a = "ERROR! Domain::addLoadPattern - tag 81 exists\n"
        b = "ERROR! Domain::addLoadPattern - tag 7 exists\n"
        self.assertEqual(fuzz.signature("failure-status-0", a, ""), fuzz.signature("failure-status-0", b, ""))


def h5import(folder, name, rows, text):
    """An HDF5 file holding one dataset /group/values of `rows` rows of 2
    doubles, read from `text`."""
    data = os.path.join(folder, name + ".txt")
    config = os.path.join(folder, name + ".cfg")
    with open(data, "w") as h:
        h.write(text)
    with open(config, "w") as h:
        h.write("PATH /group/values\nINPUT-CLASS TEXTFP\nINPUT-SIZE 64\nRANK 2\n"
                "DIMENSION-SIZES %d 2\nOUTPUT-CLASS FP\nOUTPUT-SIZE 64\n" % rows)
    out = os.path.join(folder, name + ".h5")
    subprocess.run(["h5import", data, "-c", config, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return out


class ResultChecker(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def check(self, *files):
        proc = subprocess.run([CHECKER] + list(files), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return proc.returncode, proc.stdout.decode()

    def test_finite_non_finite_and_unreadable(self):
        finite = h5import(self.folder, "finite", 3, "1 2\n3 4\n-5e300 0\n")
        nan = h5import(self.folder, "nan", 3, "1 2\n3 nan\n5 6\n")
        inf = h5import(self.folder, "inf", 2, "1 2\n-inf 4\n")
        text = os.path.join(self.folder, "not_hdf5.h5")
        with open(text, "w") as h:
            h.write("not an HDF5 file\n")
        self.assertEqual(self.check(finite), (0, ""))
        status, said = self.check(nan)
        self.assertEqual(status, 1)
        self.assertIn("group/values holds nan at entry 3", said)
        status, said = self.check(inf)
        self.assertEqual(status, 1)
        self.assertIn("holds -inf at entry 2", said)
        self.assertEqual(self.check(text)[0], 2)
        # A non-finite value counts over a file that does not open.
        self.assertEqual(self.check(text, finite, nan)[0], 1)
        # Read whole, the files are read past a value that is not finite,
        # and a file or dataset that does not read counts over it.
        status, said = self.check("--whole", nan, text, finite)
        self.assertEqual(status, 2)
        self.assertIn("holds nan", said)
        self.assertIn("not_hdf5.h5: does not open", said)
        self.assertEqual(self.check("--whole", finite, nan)[0], 1)
        self.assertEqual(self.check("--whole", finite), (0, ""))

    def test_check_results_sorts_the_files_a_run_wrote(self):
        work = self.folder
        h5import(work, "run", 2, "1 2\n3 4\n")
        self.assertEqual(fuzz.check_results(work, 0, CHECKER), ("", ""))
        with open(os.path.join(work, "site_acc.txt"), "w") as h:
            h.write("0.01\t1.5\n0.02\t-nan\n")
        outcome, detail = fuzz.check_results(work, 0, CHECKER)
        self.assertEqual(outcome, "non-finite")
        self.assertIn("site_acc.txt holds -nan", detail)
        # A word that only holds the letters is no value.
        with open(os.path.join(work, "site_acc.txt"), "w") as h:
            h.write("financial infinite nano\n")
        self.assertEqual(fuzz.check_results(work, 0, CHECKER), ("", ""))
        with open(os.path.join(work, "cut.h5.zuvoutput"), "wb") as h:
            h.write(b"\x89HDF\r\n\x1a\n" + b"\0" * 40)
        self.assertEqual(fuzz.check_results(work, 0, CHECKER)[0], "unreadable-result")
        # The same file cut by the harness and fed to the run is input, not a
        # result of it.
        self.assertEqual(fuzz.check_results(work, 0, CHECKER, fed=["cut.h5.zuvoutput"]), ("", ""))

    def test_files_left_by_a_run_that_did_not_succeed(self):
        # A run that was refused, crashed or was killed: its files must read
        # whole, those left marked open for writing once "h5clear -s" has
        # cleared the mark (a file a killed process had open, written by
        # h5py, holding /group/values = [[0, 1], [2, 3], [4, 5]]), its
        # values need not be finite, and a FILE.part is no result file.
        work = self.folder
        left_open = os.path.join(work, "left_open.h5.zuvoutput")
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "open_for_writing.h5"), left_open)
        self.assertEqual(self.check(left_open), (2, left_open + ": does not open\n"))
        h5import(work, "nan", 3, "1 2\n3 nan\n5 6\n")
        with open(os.path.join(work, "cut.h5.zuvoutput.part"), "wb") as h:
            h.write(b"\x89HDF\r\n\x1a\n" + b"\0" * 40)
        tally = {}
        self.assertEqual(fuzz.check_results(work, 0, CHECKER, succeeded=False, tally=tally), ("", ""))
        self.assertEqual(tally, {"files": 2, "cleared": 1, "part": 1})
        self.assertEqual(self.check(left_open), (0, ""))
        # After a success the file must open as it is.
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "open_for_writing.h5"), left_open)
        outcome, detail = fuzz.check_results(work, 0, CHECKER)
        self.assertEqual(outcome, "unreadable-result")
        self.assertIn("left_open.h5.zuvoutput: does not open", detail)
        # A file that does not read whole after the clearing fails the run
        # whatever its status.
        with open(os.path.join(work, "cut.h5.zuvoutput"), "wb") as h:
            h.write(b"\x89HDF\r\n\x1a\n" + b"\0" * 40)
        tally = {}
        outcome, detail = fuzz.check_results(work, 0, CHECKER, succeeded=False, tally=tally)
        self.assertEqual(outcome, "unreadable-result")
        self.assertIn("after h5clear -s: cut.h5.zuvoutput: does not open", detail)
        self.assertEqual(tally["unreadable"], 1)


if __name__ == "__main__":
    CHECKER, SCRATCH = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=1)
