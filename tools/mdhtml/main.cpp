// mdhtml: turns a Markdown file into a stand-alone HTML page with Qt's own
// Markdown reader. The build uses it for the user guide the help menu opens.
//
//   mdhtml INPUT.md OUTPUT.html TITLE
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mdhtml INPUT.md OUTPUT.html TITLE\n");
    return 2;
  }
  // No display is needed to lay out text.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mdhtml: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument doc;
  doc.setMarkdown(QString::fromUtf8(in.readAll()));
  doc.setMetaInformation(QTextDocument::DocumentTitle, QString::fromUtf8(argv[3]));
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(doc.toHtml().toUtf8()) < 0) {
    std::fprintf(stderr, "mdhtml: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
