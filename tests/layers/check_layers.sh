#!/bin/sh
# Reads every #include under src/, bench/ and tools/ of a source tree and fails, naming
# file:line and the rule, when an include points up a layer or a third-party header leaks out
# of the engine's and the platform's own sources.
#
#   app/ > platform/ > content/ > game (core waves ai enemies towers hero menus loading util) > host/
#
# Inside the game, core/ is the lowest folder: it includes only core/ and host/.
#
# usage: check_layers.sh [SOURCE_ROOT]   (exit 0: clean, 1: broken rules, 2: no tree to read)
set -eu

root=${1:-.}
if [ ! -d "$root/src" ]; then
  echo "check_layers: no src/ folder under '$root'" >&2
  exit 2
fi
cd "$root"

files=$(find src bench tools -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) \
  2>/dev/null | LC_ALL=C sort)
[ -n "$files" ] || exit 0

# shellcheck disable=SC2086  # the file list splits on white space by design (no spaces in names)
LC_ALL=C awk '
function layer_of_path(path,    parts) {
  split(path, parts, "/")
  if (parts[1] == "src") return layer_of_folder(parts[2])
  if (parts[1] == "bench") return "bench"
  if (parts[1] == "tools") return parts[2] == "trace_check" ? "host" : "platform"
  return "none"
}
function layer_of_folder(folder) {
  if (folder == "host") return "host"
  if (folder ~ /^(core|waves|ai|enemies|towers|hero|menus|loading|util)$/) return "game"
  if (folder == "content" || folder == "platform" || folder == "app") return folder
  return "none"
}
# What each layer may include of the others, lowest first.
function allowed(from, to) {
  if (from == to) return 1
  if (from == "app" || from == "bench") return to != "bench"
  if (from == "platform") return to == "host"
  if (from == "content") return to == "game" || to == "host"
  if (from == "game") return to == "host"
  return 0
}
function may_include(from) {
  if (from == "host") return "host only"
  if (from == "game") return "game and host only"
  if (from == "content") return "content, game and host only"
  if (from == "platform") return "platform and host only"
  return "no other layer"
}
function is_system(name) {
  return name in std || name ~ /^sys\// || name in posix
}
# Third-party headers belong to the engine'"'"'s and the platform'"'"'s sources; a header that
# includes one passes it on to every file above.
function third_party_allowed(file, name) {
  if (file ~ /^src\/host\/[^\/]*\.cpp$/ || file ~ /^src\/platform\//) return 1
  if (file ~ /^bench\// && name ~ /^benchmark\//) return 1
  # The engine'"'"'s vectors and quaternions are glm'"'"'s own types.
  if (file == "src/host/math.h" && name ~ /^glm\//) return 1
  return 0
}
function report(message) {
  print FILENAME ":" FNR ": " message
  broken++
}
BEGIN {
  n = split("algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat " \
    "charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts " \
    "condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib " \
    "cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem " \
    "format forward_list fstream functional future initializer_list iomanip ios iosfwd " \
    "iostream istream iterator latch limits list locale map memory memory_resource mutex new " \
    "numbers numeric optional ostream queue random ranges ratio regex scoped_allocator " \
    "semaphore set shared_mutex source_location span sstream stack stdexcept stop_token " \
    "streambuf string string_view syncstream system_error thread tuple type_traits typeindex " \
    "typeinfo unordered_map unordered_set utility valarray variant vector version " \
    "assert.h errno.h float.h limits.h math.h stddef.h stdint.h stdio.h stdlib.h string.h " \
    "time.h", names, " ")
  for (i = 1; i <= n; i++) std[names[i]] = 1
  n = split("unistd.h malloc.h signal.h fcntl.h dirent.h pthread.h", names, " ")
  for (i = 1; i <= n; i++) posix[names[i]] = 1
}
FNR == 1 {
  layer = layer_of_path(FILENAME)
  if (layer == "none") report("the folder is in no layer")
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  open = substr(line, 1, 1)
  close_at = index(substr(line, 2), open == "<" ? ">" : "\"")
  if (close_at == 0) { report("an include without its closing mark"); next }
  name = substr(line, 2, close_at - 1)
  if (open == "<") {
    if (!is_system(name) && !third_party_allowed(FILENAME, name))
      report(layer " includes the third-party header <" name ">: third-party headers stay in " \
        "src/host/*.cpp and src/platform/")
    next
  }
  first = name
  sub(/\/.*$/, "", first)
  # A bare file name is a neighbour in the same folder.
  if (first == name) target = layer
  else if (first == "trace_check") target = "host"
  else target = layer_of_folder(first)
  if (target == "none") { report(layer " includes \"" name "\", which is in no layer"); next }
  if (!allowed(layer, target))
    report(layer " includes \"" name "\" of " target ": " layer " may include " \
      may_include(layer))
  else if (FILENAME ~ /^src\/core\// && target == "game" && first != name && first != "core")
    report("core includes \"" name "\" of " first "/: core may include core and host only")
}
END { exit broken > 0 }
' $files
