// The open-file dialog's filters: their order by the last accepted kind, and the
// conversion into Qt's notation.
#include <gtest/gtest.h>

#include "dialog/texts.h"
#include "app/file_dialog.h"

namespace koravin::app {
namespace {

// The last accepted kind moves to the front and the others keep the order crd, csv, txt, xyz, snx:
// after Txt the list is txt, crd, csv, xyz, snx. None and Crd therefore give the same list.
TEST(FileFilter, LastAcceptedKindComesFirstThenCrd) {
  const QString crd = QStringLiteral("CRD-datoteke (*.crd)");
  const QString csv = QStringLiteral("CSV-datoteke (*.csv)");
  const QString txt = QStringLiteral("TXT-datoteke (*.txt *.prn)");
  const QString xyz = QStringLiteral("XYZ-datoteke (*.xyz *.asc)");
  const QString snx = QStringLiteral("SINEX-datoteke (*.snx)");
  struct Case {
    InputKind last;
    QStringList expected;
  };
  const Case cases[] = {
      {InputKind::None, {crd, csv, txt, xyz, snx}},
      {InputKind::Csv, {csv, crd, txt, xyz, snx}},
      {InputKind::Txt, {txt, crd, csv, xyz, snx}},
      {InputKind::Xyz, {xyz, crd, csv, txt, snx}},
      {InputKind::Crd, {crd, csv, txt, xyz, snx}},
      {InputKind::Sinex, {snx, crd, csv, txt, xyz}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterToQt(dialog::FileFilterFor(c.last)), c.expected)
        << "last kind " << static_cast<int>(c.last);
  }
}

// The source notation is a list of name|patterns pairs closed by "||". The result takes its
// patterns from the second half of a pair, separated by spaces, and a pattern list already in the
// name is not repeated: "A (*.a,*.b)|*.a;*.b" becomes "A (*.a *.b)". An empty filter gives an
// empty list, not one blank entry.
TEST(FileFilter, ConversionToQtNotation) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"Vse (*.*)|*.*||", {"Vse (*.*)"}},
      {"Dve|*.a;*.b||", {"Dve (*.a *.b)"}},
      {"A (*.a,*.b)|*.a;*.b|C|*.c||", {"A (*.a *.b)", "C (*.c)"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterToQt(c.filter), c.expected) << c.filter;
  }
}

}  // namespace
}  // namespace koravin::app
