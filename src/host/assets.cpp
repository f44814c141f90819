/*
 * Turns asset paths into file contents, shared parsed objects and sorted listings, all below one
 * root folder. Paths are first normalised as text, which both refuses those that leave the root
 * and gives the cache one spelling per path. JSON documents and typed records go through Cached,
 * which reads, parses and converts the file on a miss and stores the result under path and type.
 * Failures are thrown as AssetError carrying a display name, and the Try forms wrap the throwing
 * ones to log the error and return an empty value.
 */
#include "host/assets.h"

#include "host/asset_root.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace host {
namespace fs = std::filesystem;
namespace {

// An empty extension stays empty, which List takes as no filter; "json" and ".json" both become
// ".json", the form that path::extension() gives.
std::string WithDot(std::string_view extension) {
  if (extension.empty() || extension.front() == '.') return std::string(extension);
  return "." + std::string(extension);
}

// Empty text is not a number, so "frame_.json" does not count as a member of the series "frame_".
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares decimal numbers of any length without converting them, so "frame_99999999999999999999"
// cannot overflow.
bool NumberLess(std::string_view a, std::string_view b) {
  // Without leading zeros a longer number is a larger one: "007" becomes "7", shorter than "10".
  // All zeros become empty text, which sorts before any other number.
  const auto strip = [](std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Only AssetError is caught, so other exceptions, such as a failed allocation, still reach the
// caller. The return type must have an empty default, since that is what a failure gives.
template <class Call>
auto Reporting(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const AssetError& error) {
    Log::Error(error.what());
    return {};
  }
}

}  // namespace

Assets::Assets(fs::path root) {
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  // Made absolute once here, so a later change of working directory doesn't move the root. If that
  // fails, the path is kept as given.
  root_ = (error ? root : absolute).lexically_normal();
  // "/x/assets/" normalises to "/x/assets/" with an empty file name.
  if (root_.filename().empty() && root_.has_parent_path() && root_ != root_.root_path())
    root_ = root_.parent_path();
  // Empty when the root is the top of the file system; DisplayName then shows the asset path
  // alone.
  rootName_ = root_.filename().string();
}

fs::path Assets::DefaultRoot() { return FindAssetRoot(AssetPlaces::ForThisProgram()).root; }

// Works on the text alone and never looks at the disk, so a path to a missing file normalises too.
// For example "a/../b//c" gives "b/c", while "a/../../b" throws at the second "..", when no part
// is left to drop.
std::string Assets::Normalize(std::string_view path) {
  // Always throws. The checks below rely on that: pop_back must not be reached with an empty list.
  const auto refuse = [&](std::string problem) {
    throw AssetError(std::string(path), {}, std::move(problem));
  };
  if (path.find('\0') != std::string_view::npos) refuse("asset path contains a NUL character");
  if (path.find('\\') != std::string_view::npos)
    refuse("asset path must use '/' between folders, not '\\'");
  if (!path.empty() && path.front() == '/')
    refuse("asset path must be relative to the assets folder, not absolute");

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes path.size() so that an empty path and the end of "a/" each yield a last
  // empty part, which is skipped.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) refuse("asset path leaves the assets folder through '..'");
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

fs::path Assets::FullPath(std::string_view path) const {
  const std::string normalized = Normalize(path);
  // Joining an empty path would add a trailing separator to the root, so the root is returned
  // directly.
  return normalized.empty() ? root_ : root_ / normalized;
}

std::string Assets::DisplayName(std::string_view path) const {
  if (rootName_.empty()) return std::string(path);
  if (path.empty()) return rootName_;
  return rootName_ + "/" + std::string(path);
}

bool Assets::Exists(std::string_view path) const {
  try {
    std::error_code error;
    return fs::exists(FullPath(path), error);
  } catch (const AssetError&) {
    return false;
  }
}

// Expects a path that has already been through Normalize, as it joins it to the root unchecked.
// Missing files and folders are told apart before opening so that each gets its own message.
std::string Assets::ReadFile(const std::string& normalized) const {
  const fs::path full = normalized.empty() ? root_ : root_ / normalized;
  const std::string name = DisplayName(normalized);
  std::error_code error;
  const fs::file_status status = fs::status(full, error);
  if (!fs::exists(status))
    throw AssetError(name, {}, "file not found (looked for " + full.string() + ")");
  if (fs::is_directory(status)) throw AssetError(name, {}, "is a folder, not a file");
  std::ifstream in(full, std::ios::binary);
  if (!in) throw AssetError(name, {}, "could not be opened");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw AssetError(name, {}, "could not be read");
  return text;
}

std::string Assets::Text(std::string_view path) const { return ReadFile(Normalize(path)); }

std::optional<std::string> Assets::TryText(std::string_view path) const {
  return Reporting([&]() -> std::optional<std::string> { return Text(path); });
}

std::shared_ptr<const Json> Assets::LoadJson(std::string_view path) {
  // The cast back from void is valid because the type is part of the cache key: an entry under
  // typeid(Json) was made as a Json. The same file loaded as a record gets a separate entry.
  return std::static_pointer_cast<const Json>(
      Cached(path, typeid(Json), [](Json&& document, const std::string&) {
        return std::shared_ptr<const void>(std::make_shared<const Json>(std::move(document)));
      }));
}

std::shared_ptr<const Json> Assets::TryLoadJson(std::string_view path) {
  return Reporting([&] { return LoadJson(path); });
}

std::shared_ptr<const void> Assets::Cached(std::string_view path, std::type_index type,
                                           const Maker& make) {
  // The normalised path is the key, so "waves/./map1.json" and "waves/map1.json" share one entry.
  std::string normalized = Normalize(path);
  auto key = std::make_pair(normalized, type);
  if (const auto it = cache_.find(key); it != cache_.end()) return it->second;

  const std::string name = DisplayName(normalized);
  Json document = ParseJson(ReadFile(normalized), name);
  std::shared_ptr<const void> made;
  try {
    made = make(std::move(document), name);
  } catch (const JsonError& error) {
    // A record that reached into the JSON directly; still report the file, never crash.
    throw AssetError(name, {}, error.what());
  }
  // Reached only when reading, parsing and making all succeeded. A failed load leaves no entry, so
  // the next call tries the file again.
  cache_.emplace(std::move(key), made);
  return made;
}

std::vector<std::string> Assets::List(std::string_view folder, std::string_view extension) const {
  const std::string normalized = Normalize(folder);
  const fs::path full = normalized.empty() ? root_ : root_ / normalized;
  const std::string name = DisplayName(normalized);
  std::error_code error;
  if (!fs::is_directory(full, error))
    throw AssetError(name, {}, fs::exists(full, error) ? "is a file, not a folder"
                                                       : "folder not found (looked for " +
                                                             full.string() + ")");
  const std::string wanted = WithDot(extension);
  std::vector<std::string> out;
  fs::directory_iterator it(full, error);
  if (error) throw AssetError(name, {}, "folder could not be read: " + error.message());
  // On a failed step the iterator becomes the end one, so the loop stops and the check after it
  // throws rather than returning a partial list.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (file.front() == '.' || !it->is_regular_file(error)) continue;
    if (!wanted.empty() && it->path().extension().string() != wanted) continue;
    // The folder is put back in front, so each result can be passed straight to Text or Load.
    out.push_back(normalized.empty() ? file : normalized + "/" + file);
  }
  if (error) throw AssetError(name, {}, "folder could not be read: " + error.message());
  // Directory order is unspecified; sorting makes it repeatable. This is text order, so
  // "frame_10.json" comes before "frame_2.json".
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Assets::TryList(std::string_view folder,
                                         std::string_view extension) const {
  return Reporting([&] { return List(folder, extension); });
}

std::vector<std::string> Assets::Series(std::string_view folder, std::string_view prefix,
                                        std::string_view extension) const {
  const std::string wanted = WithDot(extension);
  struct Numbered {
    std::string path;
    std::string number;
  };
  std::vector<Numbered> found;
  for (auto& path : List(folder, wanted)) {
    // For a file directly in the root, rfind gives npos and adding 1 wraps to 0, which keeps the
    // whole name.
    const std::string_view file = std::string_view(path).substr(path.rfind('/') + 1);
    // The length check keeps the subtraction below from wrapping when prefix and extension
    // overlap: with prefix "a.js" and ".json", the file "a.json" has 6 characters but needs at
    // least 9.
    if (!file.starts_with(prefix) || file.size() < prefix.size() + wanted.size()) continue;
    const std::string_view number =
        file.substr(prefix.size(), file.size() - prefix.size() - wanted.size());
    if (!IsDigits(number)) continue;
    found.push_back({std::move(path), std::string(number)});
  }
  std::stable_sort(found.begin(), found.end(), [](const Numbered& a, const Numbered& b) {
    return NumberLess(a.number, b.number);
  });
  std::vector<std::string> out;
  out.reserve(found.size());
  for (auto& item : found) out.push_back(std::move(item.path));
  return out;
}

std::vector<std::string> Assets::TrySeries(std::string_view folder, std::string_view prefix,
                                           std::string_view extension) const {
  return Reporting([&] { return Series(folder, prefix, extension); });
}

void Assets::DropAll() { cache_.clear(); }

std::size_t Assets::DropUnused() {
  // A count of 1 means the cache is the only owner. Pointers handed out by LoadJson and Load share
  // that count despite their cast, so assets still in use stay.
  return std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace host
