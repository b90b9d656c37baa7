/*
 * Opens a local file through a replaceable opener, or through the toolkit when none is set, and
 * reports the result as a number on either side of the limit of 31.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <utility>

namespace torvi::ui {

namespace {

constexpr int kOpened = 42;
constexpr int kFailed = 2;  // the file was not found, or no viewer took it

int OpenThroughToolkit(const std::string& path) {
  // An empty path is a failure and does not reach the desktop.
  if (path.empty()) return kFailed;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))) ? kOpened : kFailed;
}

DesktopOpener& Current() {
  static DesktopOpener opener;
  return opener;
}

}  // namespace

int OpenWithDesktop(const std::string& path) {
  if (Current()) return Current()(path);
  return OpenThroughToolkit(path);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) { return std::exchange(Current(), std::move(opener)); }

}  // namespace torvi::ui
