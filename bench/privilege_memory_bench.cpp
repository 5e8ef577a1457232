// SPDX-License-Identifier: Apache-2.0
// The resident memory of a process that loads a large user-privilege
// document (default 1M grants, about 92 MB, made as it is read so that the
// process never holds the text): its peak (VmHWM) and its steady size
// (VmRSS once the load has returned, with what it built still held), each
// also per grant after the process's size before the load. Each way of
// loading runs in a process of its own:
//
//   privilege_memory_bench [GRANTS]            all three, one after another
//   privilege_memory_bench tree|map|index GRANTS
//
// tree: the tree loader (the first implementation), into a PrivilegeMap;
// map: AuthzDataJsonParser::Load; index: PrivilegeIndexBuilder::Load and Build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <list>
#include <string>

#include "authz/authz_data_json_parser.h"
#include "authz/privilege_index.h"
#include "authz/privilege_index_builder.h"
#include "privilege_document.h"
#include "privileges/tree_privilege_loader.h"

namespace {

// A figure of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

int Measure(const std::string& how, std::size_t grants) {
  const Bench::PrivilegeDocument document(grants);
  Bench::PrivilegeDocumentBuf buffer(document);
  std::istream stream(&buffer);
  const long before = StatusKiB("VmRSS");
  bool ok = false;
  Zeto::Authz::PrivilegeMap map;
  Zeto::Authz::PrivilegeIndex index;
  std::list<Zeto::BaseMessage> messages;
  if (how == "tree") {
    ok = Zeto::Authz::Detail::LoadWithDocumentTree(stream, map, messages);
  } else if (how == "map") {
    ok = Zeto::Authz::AuthzDataJsonParser::Load(stream, map, messages);
  } else if (how == "index") {
    Zeto::Authz::PrivilegeIndexBuilder builder;
    ok = builder.Load(stream, messages);
    index = builder.Build();
  } else {
    std::fprintf(stderr, "unknown way of loading: %s\n", how.c_str());
    return 2;
  }
  const long peak = StatusKiB("VmHWM"), steady = StatusKiB("VmRSS");
  if (!ok) {
    std::fprintf(stderr, "%s: the document did not load\n", how.c_str());
    return 1;
  }
  const double perGrant = 1024.0 / static_cast<double>(grants);
  std::printf(
      "%-5s %zu grants: before %ld KiB, peak %ld KiB, steady %ld KiB; peak / steady %.2f; "
      "per grant: peak %.0f B, steady %.0f B (after the %ld KiB before)\n",
      how.c_str(), grants, before, peak, steady,
      static_cast<double>(peak) / static_cast<double>(steady),
      static_cast<double>(peak - before) * perGrant,
      static_cast<double>(steady - before) * perGrant, before);
  if (how == "index") {
    std::printf(
        "      the index itself holds %zu KiB (%.0f B per grant); the rest of its steady size "
        "is memory the build freed and the allocator kept\n",
        index.MemoryBytes() / 1024,
        static_cast<double>(index.MemoryBytes()) / static_cast<double>(grants));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) return Measure(argv[1], std::strtoul(argv[2], nullptr, 10));
  const std::string grants = argc == 2 ? argv[1] : "1000000";
  std::printf("document: %s grants, about %zu MB\n", grants.c_str(),
              static_cast<std::size_t>(std::strtoul(grants.c_str(), nullptr, 10)) * 92 / 1000000);
  int result = 0;
  for (const char* how : {"tree", "map", "index"}) {
    const std::string command = std::string(argv[0]) + " " + how + " " + grants;
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0) result = 1;
  }
  return result;
}
