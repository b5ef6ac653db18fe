// The TXT/PRN kind end to end through RunTransformation, with a recording host and golden
// files; the refusal of files that are not single-byte text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/file_choice.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::WriteBytes;

using Message = testing::ExpectedMessage;

class TxtRun : public testing::RunTest {};

struct GoldenCase {
  const char* input;
  bool velocitiesFromFile;
  const char* output;
  const char* report;  // golden report (one that lists points outside the domain), or none
  std::vector<Message> messages;
};

TEST_F(TxtRun, GoldenOutputsForBlanksTabsBothMarksAndVelocities) {
  const GoldenCase cases[] = {
      {"primer.txt", false, "primer_ITRF2014.txt", "primer_ITRF2014.rep",
       {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom elementov!   "},
        {" Obvestilo",
         "V vhodni datoteki je točka zunaj definicijskega območja transformacije. "
         "Glej datoteko PRIMER_ITRF2014.rep!   "},
        {" Obvestilo",
         "Transformirana datoteka PRIMER_ITRF2014.TXT je v isti mapi kot izvorna datoteka.   "}}},
      {"tabulatorji.prn", false, "tabulatorji_ITRF2014.prn", nullptr,
       {{" Obvestilo",
         "Transformirana datoteka TABULATORJI_ITRF2014.PRN je v isti mapi kot izvorna "
         "datoteka.   "}}},
      {"tocka_v_imenu.txt", false, "tocka_v_imenu_ITRF2014.txt", nullptr,
       {{" Obvestilo",
         "Transformirana datoteka TOCKA_V_IMENU_ITRF2014.TXT je v isti mapi kot izvorna "
         "datoteka.   "}}},
      {"hitrosti.txt", true, "hitrosti_ITRF2014.txt", "hitrosti_ITRF2014.rep",
       {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom elementov!   "},
        {" Obvestilo",
         "V vhodni datoteki je točka zunaj definicijskega območja transformacije. "
         "Glej datoteko HITROSTI_ITRF2014.rep!   "},
        {" Obvestilo",
         "Transformirana datoteka HITROSTI_ITRF2014.TXT je v isti mapi kot izvorna datoteka.   "}}},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.input);
    host_ = RecordingHost();
    const std::string input = ReadBytes(DataFile(std::string("txt/") + c.input));
    const std::string path = Input(c.input, input, c.velocitiesFromFile);

    ASSERT_EQ(Run(), RunOutcome::Completed);

    EXPECT_EQ(ReadBytes(folder_.File(c.output)), ReadBytes(DataFile(std::string("txt/") + c.output)));
    if (c.report != nullptr) {
      EXPECT_EQ(ReadBytes(folder_.File(c.report)), ReadBytes(DataFile(std::string("txt/") + c.report)));
    }
    EXPECT_EQ(ReadBytes(path), input);  // the input is only read
    ExpectMessages(c.messages);
  }
}

// A zero byte anywhere refuses the file before anything is written.
TEST_F(TxtRun, FileWithZeroBytesIsRefusedAndNothingIsTouched) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-16LE with byte-order mark", std::string("\xFF\xFEG\0 \0" "1\0 \0" "2\0 \0" "3\0\r\0\n\0", 20)},
      {"UTF-16BE without byte-order mark", std::string("\0G\0 \0" "1\0 \0" "2\0 \0" "3\0\r\0\n", 18)},
      {"a zero byte after a valid line",
       std::string("GRAZ 4194424.113 1162702.460 4647245.200\r\nX\0Y 1 2 3\r\n", 52)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = RecordingHost();
    WriteBytes(folder_.File("unicode_ITRF2014.txt"), "old output");
    WriteBytes(folder_.File("unicode_ITRF2014.rep"), "old report");
    const std::string path = Input("unicode.txt", c.bytes, false);

    EXPECT_EQ(Run(), RunOutcome::Refused);

    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, " Napaka");
    EXPECT_EQ(host_.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(host_.messages[0].text,
              "Datoteka UNICODE.TXT ne ustreza izbranemu formatu!   \n"
              "Morda je uporabljen zapis Unicode.");
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"unicode.txt", "unicode_ITRF2014.rep",
                                                          "unicode_ITRF2014.txt"}));
    EXPECT_EQ(ReadBytes(folder_.File("unicode_ITRF2014.txt")), "old output");
    EXPECT_EQ(ReadBytes(folder_.File("unicode_ITRF2014.rep")), "old report");
    EXPECT_EQ(ReadBytes(path), c.bytes);
    // The file choice is reset: the next run asks for a file.
    EXPECT_EQ(session_.settings.inputKind, InputKind::None);
    EXPECT_EQ(host_.fileName, FileChoicePrompt());
    EXPECT_EQ(host_.status, "");
  }
}

TEST_F(TxtRun, ShowsTheCountEveryThousandPoints) {
  std::string input;
  for (int i = 0; i < 2000; ++i) input += "P 4292609.797 1113638.982 4569215.417\r\nkratka\r\n";
  Input("tisoc.prn", input, false);

  ASSERT_EQ(Run(), RunOutcome::Completed);

  std::vector<std::string> counts;
  for (const std::string& status : host_.statusHistory) {
    if (status.find(Cp(" točk")) != std::string::npos) counts.push_back(status);
  }
  // The count is shown after every line while it stands at a multiple of 1000: after point
  // 1000 and the bad line behind it; after point 2000, its bad line and the empty line that
  // follows the last line feed; last the final status of the run.
  EXPECT_EQ(counts, (std::vector<std::string>{Cp("1000 točk"), Cp("1000 točk"), Cp("2000 točk"),
                                              Cp("2000 točk"), Cp("2000 točk"), Cp("2000 točk")}));
}

}  // namespace
}  // namespace koravin
