# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Reads the JUnit file of a ctest run (ctest --output-junit FILE, or a test
# preset's outputJUnitFile) and prints, tab-separated,
#   test  NAME  STATUS      one line per test; STATUS is ctest's: run (passed),
#                           fail, notrun (skipped, or not started) or disabled
#   out   NAME  LINE        one line per line of the test's output
# ctest writes the markup one element a line, and escapes every <, > and &
# of the output, so a line of output never looks like markup. Exits 1, with
# a reason, when the file names no test, fewer tests than its testsuite
# counts, or ends before its testsuite does: a file this cannot read is
# never a run without tests.
#
# usage: awk -f tests/ctest_results.awk FILE
function attribute(line, name) {
  if (!match(line, " " name "=\"[^\"]*\""))
    return ""
  return substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
}
function text(s) {
  gsub(/&lt;/, "<", s)
  gsub(/&gt;/, ">", s)
  gsub(/&quot;/, "\"", s)
  gsub(/&apos;/, "'", s)
  gsub(/&amp;/, "\\&", s)
  return s
}
# The number of tests, an attribute of the testsuite, before its first test.
!tests && counted == "" && match($0, /(^|[ \t])tests="[0-9]+"/) {
  counted = substr($0, RSTART, RLENGTH)
  sub(/^[ \t]*tests="/, "", counted)
  sub(/"$/, "", counted)
}
/^[ \t]*<testcase / {
  name = text(attribute($0, "name"))
  status = attribute($0, "status")
  if (name == "" || status == "") {
    print FILENAME ": a testcase without its name or status: " $0 > "/dev/stderr"
    bad = 1
  }
  print "test\t" name "\t" status
  tests++
  next
}
/^[ \t]*<system-out>/ {
  inside = 1
  sub(/^[ \t]*<system-out>/, "")
}
inside {
  last = sub(/<\/system-out>$/, "")
  if (!(last && $0 == ""))
    print "out\t" name "\t" text($0)
  if (last)
    inside = 0
}
/^[ \t]*<\/testsuite>/ { closed = 1 }
END {
  if (bad)
    exit 1
  if (!tests || counted == "" || tests != counted || !closed) {
    printf "%s: not a whole ctest JUnit file (%d tests found, the testsuite counts \"%s\", %s)\n", \
      FILENAME, tests, counted, closed ? "closed" : "not closed" > "/dev/stderr"
    exit 1
  }
}
