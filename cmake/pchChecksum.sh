#!/bin/sh
# Compiler launcher of the targets with a precompiled header
# (cmake/LanthornCompiler.cmake): runs the compile it is given, and after one
# that makes a precompiled header writes "<header>.sum" beside it, which
# ccache hashes for the files that use the header in place of the header
# itself (CCACHE_PCH_EXTSUM). clang writes the absolute paths of the build
# folder into a precompiled header, so the header of a checkout in another
# folder differs byte for byte from this one's, and so would the hash of
# every file that uses it. The sum covers what the header is made of: the
# compile's arguments and the name and text of each file it read, with this
# checkout's folder left out of both.
#
#   pchChecksum.sh <compiler launcher and compiler> <arguments>...
case " $* " in
  *" -emit-pch "*) ;;
  *) exec "$@" ;;
esac
output=
depfile=
previous=
for argument in "$@"; do
  case $previous in
    -o) output=$argument ;;
    -MF) depfile=$argument ;;
  esac
  previous=$argument
done
if [ -z "$output" ] || [ -z "$depfile" ]; then
  exec "$@"
fi
sum=$output.sum
# Without a sum ccache hashes the header itself: never wrong, only not shared.
# The old sum goes first: a new header beside it would not be what it sums.
rm -f "$sum"
"$@" || exit $?
base=${CCACHE_BASEDIR:-$PWD}/
# The dependency file: "<output>: <file> <file> \" lines. A path with a space
# in it (written "\ ") would be split: such a header gets no sum.
files=$(sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile") || exit 0
case $files in
  *'\ '*) exit 0 ;;
esac
# shellcheck disable=SC2086 # one word a file
for file in $files; do
  [ -r "$file" ] || exit 0
done
# Each line with this checkout's folder taken out wherever it stands (in the
# arguments, in the names of the files read, and in the text of the header
# CMake writes, which includes the tree's own headers by absolute path).
# shellcheck disable=SC2016 # an awk program
strip='{
  rest = $0; out = ""
  while ((at = index(rest, base)) > 0) {
    out = out substr(rest, 1, at - 1)
    rest = substr(rest, at + length(base))
  }
  print out rest
}'
{
  printf '%s\n' "$@"
  # shellcheck disable=SC2086
  printf '%s\n' $files
  # shellcheck disable=SC2086
  awk 'FNR == 1 { print "== " FILENAME } { print }' $files
} | awk -v base="$base" "$strip" | sha256sum > "$sum.tmp" && mv "$sum.tmp" "$sum"
rm -f "$sum.tmp"
exit 0
