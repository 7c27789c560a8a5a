#!/usr/bin/env python3
"""Tests of cmake/unityNames.py, the check of a unity batch's file-local names.

usage: unityNames_test.py <path of unityNames.py>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# (case, first file, second file, the clashing name or None when the batch is fine)
CASES = [
    ("anonymous functions in one namespace",
     "namespace a { namespace { int helper(int x) { return x; } } }\n",
     "namespace a { namespace {\ndouble helper(double x) { return x; }\n} }\n",
     "a::helper"),
    ("a static function meets an anonymous one",
     "static void Draw(int) {}\n",
     "namespace { void Draw(float) {} }\n",
     "Draw"),
    ("anonymous types and aliases that differ",
     "namespace { struct Record { int a; }; }\n",
     "namespace {\nusing Record = int;\n}\n",
     "Record"),
    ("constants at namespace scope",
     "namespace x {\nconstexpr float kEpsilon = 1e-4f;\n}\n",
     "namespace x { const float kEpsilon{1e-3f}; }\n",
     "x::kEpsilon"),
    ("template functions",
     "namespace {\ntemplate <typename T, int N = (1 > 0)>\nT twice(T v) { return v + v; }\n}\n",
     "namespace { int twice(int v) { return 2 * v; } }\n",
     "twice"),
    ("functions with attributes",
     "namespace a { namespace {\n[[gnu::always_inline]] inline int normalised(int v) { return v; }\n} }\n",
     "namespace a { namespace { int normalised(const int& v) { return v; } } }\n",
     "a::normalised"),
    ("names in other named namespaces",
     "namespace a { namespace { void helper() {} } }\n",
     "namespace b { namespace { void helper() {} } }\n",
     None),
    ("one alias repeated",
     "namespace orvane::gui { using Rect = core::rect<s32>; }\n",
     "namespace orvane::gui { using Rect = rect<s32>; }\n",
     None),
    ("members, locals and qualified definitions",
     "namespace { struct A { static int count; void run(); }; }\n"
     "void A::run() { static int calls = 0; int local = calls; (void)local; }\n",
     "namespace { struct B { static int count; void run(); }; }\n"
     "void B::run() { int local = 1; static int calls = local; }\n",
     None),
    ("macros, printers, comments and strings",
     "namespace {\nTEST(Suite, Name) {}\nvoid PrintTo(const int&, std::ostream*) {}\n}\n"
     "// static void Hidden();\nconst char* text = \"static void Hidden();\";\n",
     "namespace {\nTEST(Suite, Other) {}\nvoid PrintTo(const long&, std::ostream*) {}\n}\n"
     "/* static void Hidden(); */\n",
     None),
    ("external functions",
     "namespace a { int shared(int x) { return x; } }\n",
     "namespace a { int shared(int x); }\n",
     None),
]


def run_checker(folder, first, second):
    paths = []
    for name, text in (("first.cpp", first), ("second.cpp", second)):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        paths.append(path)
    stamp = os.path.join(folder, "batch.names")
    result = subprocess.run([sys.executable, CHECKER, stamp] + paths, capture_output=True, text=True)
    return result, paths, stamp


class UnityNames(unittest.TestCase):
    def test_cases(self):
        for case, first, second, clash in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                result, (one, two), stamp = run_checker(folder, first, second)
                if clash is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(os.path.exists(stamp))
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"{one} and {two} both keep a file-local '{clash}'", result.stderr)
                    self.assertFalse(os.path.exists(stamp))

    def test_a_name_kept_twice_in_one_file_is_that_files_own_business(self):
        with tempfile.TemporaryDirectory() as folder:
            result, _, _ = run_checker(folder, "namespace { void f(int); void f(int) {} }\n", "\n")
            self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
