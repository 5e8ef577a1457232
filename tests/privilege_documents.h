// SPDX-License-Identifier: Apache-2.0
// User-privilege documents for the tests that compare two readers of them:
// a table of every shape the loader must handle (not JSON, not an array,
// entries that are not objects, each member missing, of the wrong type,
// repeated or nested, and loads that succeed), and a maker of random
// documents built from the same parts, sometimes cut short or with a byte
// changed.
#ifndef AUTHZ_TESTS_PRIVILEGE_DOCUMENTS_H_
#define AUTHZ_TESTS_PRIVILEGE_DOCUMENTS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace TestDocuments {

inline std::vector<std::string> Shapes() {
  const std::string entry = R"({"obj":"o","user":"u","privs":["P"]})";
  const std::string deep(2000, '[');
  return {
      // Not JSON, or not an array.
      "",
      " \n\t\r ",
      "[",
      "[" + entry + ",",
      R"([{"obj":"o"])",
      "nul",
      "[1,]",
      "{}",
      "\"text\"",
      "12",
      "null",
      R"({"obj":"o","user":"u","privs":[]})",
      deep,
      deep + std::string(2000, ']'),
      "[" + entry + "] [",
      "[" + entry + ",{\"obj\":1}",
      "[{\"obj\":1},",
      "[{\"obj\":\"o\",\"user\":\"u\",\"privs\":[\"A\",",
      "[1,2",
      "[{}] x",
      "[\"\\u00zz\"]",
      // Entries that are not objects.
      "[1]",
      "[[]]",
      "[" + entry + ",\"x\"," + entry + "]",
      "[" + entry + ",1,{}]",
      "[null]",
      "[" + entry + ",[{\"obj\":\"x\"}]]",
      // "obj".
      "[{}]",
      R"([{"OBJ":"o","user":"u","privs":[]}])",
      R"([{"obj\u0000x":1,"obj":"o","user":"u","privs":[]}])",
      R"([{"obj":1,"user":"u","privs":[]}])",
      R"([{"obj":{"a":"b"},"user":"u","privs":[]}])",
      R"([{"obj":null,"user":"u","privs":[]}])",
      R"([{"obj":7,"obj":"o","user":"u","privs":[]}])",
      R"([{"obj":["x",{"y":[1]}],"user":"u","privs":[]}])",
      R"([{"ob":"o","obj2":"p"}])",
      // "user".
      "[" + entry + R"(,{"obj":"o","privs":[]}])",
      R"([{"obj":"o","user":["u"],"privs":[]}])",
      R"([{"obj":"o","user":true,"privs":[]}])",
      R"([{"user":"u","obj":"o2"}])",
      R"([{"obj":"o","user":"u","user":1,"privs":["A"]}])",
      // "privs".
      R"([{"obj":"o","user":"u"}])",
      R"([{"obj":"o","user":"u","privs":"P"}])",
      R"([{"obj":"o","user":"u","privs":{"P":1}}])",
      R"([{"obj":"o","user":"u","privs":["A","B",3]}])",
      "[" + entry + "," + entry + R"(,{"obj":"o","user":"u","privs":[["A"]]}])",
      R"([{"obj":"o","user":"u","privs":["A",null]}])",
      R"([{"obj":"o","user":"u","privs":["A",{}]}])",
      R"([{"obj":"o","user":"u","privs":["A",{"k":["B"]},"C",4]}])",
      R"([{"privs":["B","A"],"obj":"o","user":"n"},{"obj":"o","user":"n","privs":["C",1]}])",
      R"([{"obj":"o","user":"u","privs":[],"privs":[1]}])",
      R"([{"obj":"o","user":"u","privs":1,"privs":["A"]}])",
      // Loads that succeed: merging, sorting, texts taken whole, other members.
      "[]",
      "  []  ",
      "[] [1]",
      "[]garbage",
      "[" + entry + "]x",
      R"([{"obj":"obj-1","user":"user-1","privs":["P2"]},
          {"obj":"obj-1","user":"user-1","privs":["P1","P2"], "comment":"ignored"},
          {"obj":"obj-1","user":"user-2","privs":["b","B","a"]},
          {"obj":"obj-2","user":"user-1","privs":[]}])",
      R"([{"obj":"a\u0000b","user":" U ","privs":["P\u0000x","p"," P"],"user":"second"}])",
      R"([{"obj":"o","user":"u","privs":["Z","A"]},{"obj":"o","user":"v","privs":["Y"]},
          {"obj":"p","user":"u","privs":["B"]},{"obj":"o","user":"u","privs":["M"]}])",
      R"([{"x":{"obj":"no","user":"no","privs":["no"]},"obj":"o","user":"u","privs":["A"],
          "y":[[["obj"]]]}])",
      R"([{"obj":"before","user":"u","privs":["B"]},{"obj":"bare","user":"w","privs":[]}])",
      R"([{"obj":"o","user":"u","privs":["\u00e9","e","\ud83d\ude00"]}])",
      R"([{"obj":"","user":"","privs":[""]}])",
  };
}

// Random documents: entries with members in any order, repeated, of the
// wrong type or nested, then possibly cut short or with a byte changed.
class DocumentMaker {
 public:
  explicit DocumentMaker(std::uint32_t seed) : random_(seed) {}

  std::string Make() {
    std::string text = Pick(8) == 0 ? "{" : "[";
    const int entries = static_cast<int>(Pick(6));
    for (int e = 0; e < entries; ++e) {
      if (e != 0) text += ",";
      text += Pick(12) == 0 ? AnyValue(2) : Entry();
    }
    text += Pick(8) == 0 ? "}" : "]";
    if (Pick(3) == 0) text += Pick(2) == 0 ? " [1]" : "x";
    switch (Pick(8)) {
      case 0:
        text.resize(Pick(text.size() + 1));
        break;
      case 1:
        if (!text.empty()) text[Pick(text.size())] = "[]{},:\"1 x\\"[Pick(12)];
        break;
      default:
        break;
    }
    return text;
  }

 private:
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string Text() {
    static const char* const texts[] = {"\"a\"", "\"b\"", "\"o\"", "\"u\"", "\"\"", "\"a\\u0000\""};
    return texts[Pick(6)];
  }

  std::string AnyValue(int depth) {
    switch (Pick(depth > 0 ? 7 : 5)) {
      case 0:
        return "1";
      case 1:
        return "null";
      case 2:
        return "true";
      case 3:
      case 4:
        return Text();
      case 5:
        return "[" + AnyValue(depth - 1) + "," + AnyValue(depth - 1) + "]";
      default:
        return "{\"k\":" + AnyValue(depth - 1) + "}";
    }
  }

  std::string Privs() {
    if (Pick(6) == 0) return AnyValue(1);
    std::string text = "[";
    const int count = static_cast<int>(Pick(4));
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + (Pick(8) == 0 ? AnyValue(1) : Text());
    return text + "]";
  }

  std::string Entry() {
    static const char* const names[] = {"obj", "user", "privs", "other", "obj\\u0000x", "OBJ"};
    // Mostly the three members in some order, sometimes some missing,
    // repeated or beside others.
    std::vector<std::size_t> members{0, 1, 2};
    std::shuffle(members.begin(), members.end(), random_);
    if (Pick(4) == 0) members.resize(Pick(4));
    for (std::size_t extra = Pick(6); extra > 2; --extra) {
      members.insert(members.begin() + static_cast<std::ptrdiff_t>(Pick(members.size() + 1)),
                     Pick(6));
    }
    std::string text = "{";
    for (std::size_t m = 0; m < members.size(); ++m) {
      text += (m ? ",\"" : "\"") + std::string(names[members[m]]) + "\":";
      if (members[m] == 2) {
        text += Privs();
      } else {
        text += Pick(10) == 0 ? AnyValue(1) : Text();
      }
    }
    return text + "}";
  }

  std::mt19937 random_;
};

}  // namespace TestDocuments
#endif  // AUTHZ_TESTS_PRIVILEGE_DOCUMENTS_H_
