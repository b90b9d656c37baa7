// Builds the editor's help file at build time: reads the help text (lines starting with "# " are
// headings, other lines paragraphs) and prints it into a PDF through the layer's print job.
//   chunkel-help <text> <pdf>
#include <QGuiApplication>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CDC.h"
#include "CFont.h"
#include "PrinterJob.h"

namespace {

struct Block {
  bool heading;
  std::string text;
};

std::vector<Block> ReadBlocks(std::istream& in) {
  std::vector<Block> blocks;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.rfind("# ", 0) == 0) blocks.push_back({true, line.substr(2)});
    else blocks.push_back({false, line});
  }
  return blocks;
}

// The words of the text in lines no wider than width.
std::vector<std::string> Wrap(CDC& dc, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && dc.GetTextExtent(longer).cx > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chunkel-help <text> <pdf>\n");
    return 2;
  }
  QGuiApplication qt(argc, argv);
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<Block> blocks = ReadBlocks(in);
  // The job writes a temporary file that replaces the help only once complete.
  const std::string pdf = argv[2];
  const std::string partial = pdf + ".part";
  PrinterJob job;
  if (!job.StartPdf(partial, 300)) {
    std::fprintf(stderr, "cannot write %s\n", partial.c_str());
    return 1;
  }
  CDC* dc = job.GetDC();
  const CRect page = job.GetPageRect();
  const int margin = page.Width() / 12;
  const int width = page.Width() - 2 * margin;
  CFont body, heading, title;
  body.CreatePointFont(110, "Arial", dc);
  heading.CreatePointFont(140, "Arial", dc);
  title.CreatePointFont(200, "Arial", dc);
  int y = margin;
  bool first = true;
  for (const Block& block : blocks) {
    CFont* font = block.heading ? (first ? &title : &heading) : &body;
    first = false;
    dc->SelectObject(font);
    const int lineHeight = dc->GetTextExtent("Ag").cy * 6 / 5;
    const std::vector<std::string> lines = Wrap(*dc, block.text, width);
    if (block.heading) y += lineHeight / 2;
    for (const std::string& line : lines) {
      if (y + lineHeight > page.Height() - margin) {
        job.NewPage();
        dc = job.GetDC();
        dc->SelectObject(font);
        y = margin;
      }
      dc->TextOut(margin, y, line);
      y += lineHeight;
    }
    y += lineHeight / 3;
  }
  if (!job.End()) return 1;
  if (std::rename(partial.c_str(), pdf.c_str()) != 0) {
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
