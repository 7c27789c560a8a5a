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
"$@" || exit $?
case " $* " in
  *" -emit-pch "*) ;;
  *) exit 0 ;;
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
  exit 0
fi
sum=$output.sum
# Without a sum ccache hashes the header itself: never wrong, only not shared.
rm -f "$sum" "$sum.files"
base=${CCACHE_BASEDIR:-$PWD}
base_pattern=$(printf '%s/' "$base" | sed 's/[][\.*^$|]/\\&/g')
# The dependency file: "<output>: <file> <file> \" lines. A path with a space
# in it (written "\ ") would be split: such a header gets no sum.
files=$(sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile") || exit 0
case $files in
  *'\ '*) exit 0 ;;
esac
# shellcheck disable=SC2086 # one word a file
sha256sum $files > "$sum.files" 2> /dev/null || {
  rm -f "$sum.files"
  exit 0
}
{
  printf '%s\n' "$@" | sed "s|$base_pattern||g"
  sed "s|$base_pattern||" "$sum.files"
} | sha256sum > "$sum.tmp" && mv "$sum.tmp" "$sum"
rm -f "$sum.files" "$sum.tmp"
exit 0
