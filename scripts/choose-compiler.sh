# Sourced by ./run.sh and ./test.sh before they configure a build folder.
# clang (installed by scripts/install-deps.sh) compiles the tree in about half
# GCC's time, so it is the compiler unless CC or CXX names another one
# (CC=gcc CXX=g++ ./test.sh). CMake reads them only when it configures a build
# folder for the first time: a folder keeps the compiler it was made with.
if [[ -z "${CC:-}" && -z "${CXX:-}" ]] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
