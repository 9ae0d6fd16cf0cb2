"""Reads a JUnit XML file (ctest --output-junit, node --test's junit reporter)
and prints one line per test, tab-separated, for tests/lanes/lane.bash:

    ran       NAME
    skipped   NAME  REASON
    disabled  NAME               (ctest: a script of another kind of build)

A GoogleTest case skipped inside a binary that ctest runs as one test (the
cross build), and an end-to-end case skipped inside its script, are printed
as "skipped NAME/CASE", from the output. A skip's reason is the line its
test printed ("SKIPPED [kind]: ..."), where there is one.

    python3 tests/lanes/junit_results.py FILE.xml
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

# "[  SKIPPED ] Suite.Case (0 ms)"; the summary "[  SKIPPED ] 2 tests, listed
# below:" names no case.
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] ([^\s\d]\S*)", re.M)
# What a skipped case says of itself: GTEST_SKIP() << "SKIPPED [kind]: ...",
# and tests/e2e/harness.py's "SKIPPED (case): [kind] ...".
SKIP_REASON = re.compile(r"^SKIPPED( \[[^\]]*\])?: (.*)$", re.M)
E2E_SKIPPED = re.compile(r"^SKIPPED \(([^)]*)\): (.*)$", re.M)


def one_line(text):
    return " ".join((text or "").split())


def e2e_skips(out):
    """The end-to-end cases an output says were skipped, with their reasons."""
    return sorted({(case, one_line(reason)) for case, reason in E2E_SKIPPED.findall(out)})


def results(path):
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name", "?")
        skipped = case.find("skipped")
        if case.get("status") == "disabled":
            yield "disabled", name, ""
        elif skipped is not None:
            out = case.findtext("system-out") or ""
            inner = e2e_skips(out)
            if inner:  # a script whose every case was skipped
                for case_name, reason in inner:
                    yield "skipped", "%s/%s" % (name, case_name), reason
                continue
            said = SKIP_REASON.search(out)
            reason = said.group(0) if said else skipped.get("message")
            yield "skipped", name, one_line(reason)
        else:
            yield "ran", name, ""
            out = case.findtext("system-out") or ""
            for inner in sorted(set(GTEST_SKIPPED.findall(out))):
                yield "skipped", "%s/%s" % (name, inner), "GTEST_SKIP inside the binary"
            for inner, reason in e2e_skips(out):
                yield "skipped", "%s/%s" % (name, inner), reason


def main():
    for kind, name, reason in results(sys.argv[1]):
        print("\t".join((kind, name, reason)).rstrip("\t"))


if __name__ == "__main__":
    main()
