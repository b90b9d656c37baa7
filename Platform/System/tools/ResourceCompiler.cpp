// torvi-rc <description> <output.cpp>: turns a program's resource description into a C++ source
// whose one array lands in the executable's ".torvi_rsrc" section, where the resource reader
// finds it without running the program.
//
// The description takes the resource script's version block:
//   VS_VERSION_INFO VERSIONINFO
//   BEGIN
//     BLOCK "StringFileInfo" BEGIN BLOCK "040904b0" BEGIN VALUE "ProductVersion", "3, 3, 3, 0" END END
//     BLOCK "VarFileInfo" BEGIN VALUE "Translation", 0x409, 1200 END
//   END
// Statements before it (FILEVERSION, PRODUCTVERSION, FILEFLAGS ...) are skipped. The description
// is UTF-8; stored texts are CP1252. It may also hold string tables, icons and bitmaps:
//   STRINGTABLE BEGIN 128 "Timbrix\n\nTimbrix..." END
//   128 ICON "Timbrix.png"        (the file's bytes, found beside the description: ICO or PNG)
//   130 BITMAP "toolbar.bmp"      (the file's bytes: BMP or PNG)
// and take in another description's string tables, icons and bitmaps, found beside it:
//   #include "../CommonResources/CommonResources.rc"
// Other preprocessor lines (headers of symbols) are skipped.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cp1252.h"
#include "FileIo.h"
#include "ResourceTable.h"

namespace {

struct Token {
  enum Kind { Word, Text, Comma, End } kind = End;
  std::string text;
};

std::vector<Token> Tokenize(const std::string& source) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (c == '#') {  // preprocessor lines of a resource script
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (c == '"') {
      std::string text;
      for (++i; i < source.size(); ++i) {
        if (source[i] == '"' && i + 1 < source.size() && source[i + 1] == '"') {
          text += '"';
          ++i;
        } else if (source[i] == '"') {
          ++i;
          break;
        } else if (source[i] == '\\' && i + 1 < source.size()) {
          const char next = source[++i];
          if (next != '0') text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
          text += source[i];
        }
      }
      tokens.push_back({Token::Text, text});
    } else if (c == ',') {
      tokens.push_back({Token::Comma, ","});
      ++i;
    } else if (c == '{' || c == '}') {
      tokens.push_back({Token::Word, c == '{' ? "BEGIN" : "END"});
      ++i;
    } else if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
    } else {
      std::string word;
      while (i < source.size() && static_cast<unsigned char>(source[i]) > ' ' && source[i] != ',' && source[i] != '"') {
        word += source[i++];
      }
      tokens.push_back({Token::Word, word});
    }
  }
  return tokens;
}

bool Fail(const char* what) {
  std::fprintf(stderr, "torvi-rc: %s\n", what);
  return false;
}

// Reads "BEGIN ... END" of a BLOCK, with `path` the query path of the block.
bool ReadBlock(const std::vector<Token>& tokens, std::size_t& pos, const std::string& path,
               torvi::sys::ResourceTable& table) {
  if (pos >= tokens.size() || tokens[pos].text != "BEGIN") return Fail("BEGIN expected");
  ++pos;
  while (pos < tokens.size() && tokens[pos].text != "END") {
    const std::string keyword = tokens[pos++].text;
    if (pos >= tokens.size() || tokens[pos].kind != Token::Text) return Fail("a quoted name expected");
    const std::string name = path + "\\" + tokens[pos++].text;
    if (keyword == "BLOCK") {
      if (!ReadBlock(tokens, pos, name, table)) return false;
      continue;
    }
    if (keyword != "VALUE") return Fail("BLOCK or VALUE expected");
    std::string data;
    while (pos < tokens.size() && tokens[pos].kind == Token::Comma) {
      ++pos;
      if (pos >= tokens.size()) return Fail("a value expected");
      const Token& item = tokens[pos++];
      if (item.kind == Token::Text) {
        data += torvi::Utf8ToCp1252(item.text);
      } else {
        // Numbers are 16-bit words, as in the translation table (language, code page).
        const unsigned long number = std::strtoul(item.text.c_str(), nullptr, 0);
        data += static_cast<char>(number & 0xFF);
        data += static_cast<char>((number >> 8) & 0xFF);
      }
    }
    table.Add(torvi::sys::ResourceTable::kVersion, name, data);
  }
  if (pos >= tokens.size()) return Fail("END expected");
  ++pos;
  return true;
}

// Reads "BEGIN id "text" ... END" of a string table.
bool ReadStringTable(const std::vector<Token>& tokens, std::size_t& pos, torvi::sys::ResourceTable& table) {
  if (pos >= tokens.size() || tokens[pos].text != "BEGIN") return Fail("BEGIN expected after STRINGTABLE");
  ++pos;
  while (pos < tokens.size() && tokens[pos].text != "END") {
    const Token& id = tokens[pos++];
    if (id.kind != Token::Word || id.text.find_first_not_of("0123456789") != std::string::npos)
      return Fail("a string id expected");
    if (pos < tokens.size() && tokens[pos].kind == Token::Comma) ++pos;
    if (pos >= tokens.size() || tokens[pos].kind != Token::Text) return Fail("a quoted string expected");
    const std::string name = std::to_string(std::stoul(id.text));
    // One text per id: a program and the descriptions it includes never both give one.
    if (table.Find(torvi::sys::ResourceTable::kString, name) != nullptr)
      return Fail(("string " + name + " is given twice").c_str());
    table.Add(torvi::sys::ResourceTable::kString, name, torvi::Utf8ToCp1252(tokens[pos++].text));
  }
  if (pos >= tokens.size()) return Fail("END expected");
  ++pos;
  return true;
}

// String tables and "id ICON file" and "id BITMAP file" statements, anywhere in the description.
bool CompileTablesAndIcons(const std::vector<Token>& tokens, const std::string& folder,
                           torvi::sys::ResourceTable& table) {
  for (std::size_t pos = 0; pos < tokens.size();) {
    if (tokens[pos].kind == Token::Word && tokens[pos].text == "STRINGTABLE") {
      ++pos;
      while (pos < tokens.size() && tokens[pos].text != "BEGIN") ++pos;  // memory options
      if (!ReadStringTable(tokens, pos, table)) return false;
    } else if (pos + 2 < tokens.size() && (tokens[pos + 1].text == "ICON" || tokens[pos + 1].text == "BITMAP") &&
               tokens[pos + 2].kind == Token::Text) {
      const bool icon = tokens[pos + 1].text == "ICON";
      const std::string file = folder + tokens[pos + 2].text;
      std::string bytes;
      if (!torvi::io::ReadAll(file, bytes)) return Fail(("cannot read the image " + file).c_str());
      table.Add(icon ? torvi::sys::ResourceTable::kIcon : torvi::sys::ResourceTable::kBitmap, tokens[pos].text, bytes);
      pos += 3;
    } else {
      ++pos;
    }
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The descriptions named by the "#include" lines that end in ".rc", as written.
std::vector<std::string> IncludedDescriptions(const std::string& source) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    const std::string line = source.substr(start, end - start);
    start = end + 1;
    const std::size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) continue;
    const std::size_t open = line.find('"', hash);
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".rc") == 0) names.push_back(name);
  }
  return names;
}

// String tables and icons of the description and of those it includes (each at most once, so a
// cycle of includes ends).
bool CompileIncluded(const std::string& path, std::vector<std::string>& seen, torvi::sys::ResourceTable& table) {
  for (const std::string& done : seen) {
    if (done == path) return true;
  }
  seen.push_back(path);
  std::string source;
  if (!torvi::io::ReadAll(path, source)) return Fail(("cannot read " + path).c_str());
  const std::string folder = FolderOf(path);
  for (const std::string& name : IncludedDescriptions(source)) {
    if (!CompileIncluded(folder + name, seen, table)) return false;
  }
  return CompileTablesAndIcons(Tokenize(source), folder, table);
}

bool Compile(const std::string& source, const std::string& folder, torvi::sys::ResourceTable& table) {
  const std::vector<Token> tokens = Tokenize(source);
  std::vector<std::string> seen;
  for (const std::string& name : IncludedDescriptions(source)) {
    if (!CompileIncluded(folder + name, seen, table)) return false;
  }
  if (!CompileTablesAndIcons(tokens, folder, table)) return false;
  std::size_t pos = 0;
  while (pos < tokens.size() && tokens[pos].text != "VERSIONINFO") ++pos;
  if (pos == tokens.size()) return true;  // no version block
  while (pos < tokens.size() && tokens[pos].text != "BEGIN") ++pos;
  return ReadBlock(tokens, pos, "", table);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: torvi-rc <description> <output.cpp>\n");
    return 2;
  }
  std::string source;
  if (!torvi::io::ReadAll(argv[1], source)) {
    std::fprintf(stderr, "torvi-rc: cannot read %s\n", argv[1]);
    return 1;
  }
  torvi::sys::ResourceTable table;
  const std::string input = argv[1];
  if (!Compile(source, FolderOf(input), table)) return 1;
  const std::string bytes = table.Format();
  std::string out = "// Generated by torvi-rc from " + std::string(argv[1]) + "; do not edit.\n";
  out += "__attribute__((section(\".torvi_rsrc\"), used)) static const unsigned char kTorviResources[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n ";
    out += " " + std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
  }
  out += "\n};\n";
  if (!torvi::io::WriteAllAtomic(argv[2], out)) {
    std::fprintf(stderr, "torvi-rc: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
