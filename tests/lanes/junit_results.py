"""Reads a JUnit XML file (ctest --output-junit, node --test's junit reporter)
and prints one line per test, tab-separated, for tests/lanes/lane.bash:

    ran       NAME
    skipped   NAME  REASON
    disabled  NAME               (ctest: a script of another kind of build)

A GoogleTest case skipped inside a binary that ctest runs as one test (the
cross build) is printed as "skipped NAME/CASE", from the binary's output.

    python3 tests/lanes/junit_results.py FILE.xml
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# "[  SKIPPED ] Suite.Case (0 ms)"; the summary "[  SKIPPED ] 2 tests, listed
# below:" names no case.
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] ([^\s\d]\S*)", re.M)


def one_line(text):
    return " ".join((text or "").split())


def results(path):
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name", "?")
        skipped = case.find("skipped")
        if case.get("status") == "disabled":
            yield "disabled", name, ""
        elif skipped is not None:
            yield "skipped", name, one_line(skipped.get("message"))
        else:
            yield "ran", name, ""
            out = case.findtext("system-out") or ""
            for inner in sorted(set(GTEST_SKIPPED.findall(out))):
                yield "skipped", "%s/%s" % (name, inner), "GTEST_SKIP inside the binary"


def main():
    for kind, name, reason in results(sys.argv[1]):
        print("\t".join((kind, name, reason)).rstrip("\t"))


if __name__ == "__main__":
    main()
