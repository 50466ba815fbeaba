// A bitmap font whose files are damaged: each way ends in one clear error text, and nothing is
// registered. Texts of the library begin "ERROR: "; the XML reader's and the builder's own
// texts pass unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/util/Fontfile.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Trace.h"
#include "tests/support/FontFixture.h"
#include "tests/support/TempAssets.h"

namespace {

const std::string kDescription = "data/fonts/hurt/hurt.fnt";
const std::string kPage = "data/fonts/hurt/hurt_0.png";

struct Damage {
  const char* label;
  // Damages the files of the font "hurt" (its description and page, listed and written).
  std::function<void(const std::filesystem::path& folder)> damage;
  std::string says;  // the whole error text, or its start when it ends in "..."
};

void PrintTo(const Damage& d, std::ostream* out) {
  *out << d.label;
}

void truncate(const std::filesystem::path& file, std::uintmax_t size) {
  std::filesystem::resize_file(file, size);
}

class DamagedFont : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override { lanthorn::bitmapFont::BitmapFont::clearFonts(); }
  void TearDown() override { lanthorn::bitmapFont::BitmapFont::clearFonts(); }
};

TEST_P(DamagedFont, EndsInOneClearError) {
  const Damage& d = GetParam();
  testsupport::TempAssets assets;
  assets.addText(kDescription, testsupport::fixtureDescription());
  assets.addPng(kPage, *testsupport::fixturePage());
  assets.load();
  d.damage(assets.folder());

  std::string error = "(nothing raised)";
  std::vector<std::string> traces;
  platform::setTraceSink([&](const std::string& line) { traces.push_back(line); });
  try {
    lanthorn::util::Fontfile font("hurt");
  } catch (const platform::Error& e) {
    error = e.what();
  }
  platform::setTraceSink(nullptr);
  if (d.says.size() > 3 && d.says.ends_with("...")) {
    EXPECT_EQ(error.substr(0, d.says.size() - 3), d.says.substr(0, d.says.size() - 3));
  } else {
    EXPECT_EQ(error, d.says);
  }
  // The library's own texts name the file; the reader's and the builder's own texts pass
  // unchanged, after one trace line that names it.
  if (error.starts_with("ERROR: ")) {
    EXPECT_TRUE(traces.empty());
  } else {
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("\"" + platform::Assets::getPath(kDescription) + "\""),
              std::string::npos)
        << traces[0];
  }
  // The page is read after the description: a font that fails there is never built.
  if (std::string(d.label).find("page") != std::string::npos) {
    EXPECT_EQ(lanthorn::bitmapFont::BitmapFont::get("fixture"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFont, DamagedFont,
    ::testing::Values(
        Damage{"truncated_page", [](const auto& f) { truncate(f / kPage, 60); },
               "ERROR: Cannot set font to \"hurt\", the page picture " + kPage + " of " +
                   kDescription + " cannot be read: The image file \"..."},
        Damage{"empty_page", [](const auto& f) { truncate(f / kPage, 0); },
               "ERROR: Cannot set font to \"hurt\", the page picture " + kPage + " of " +
                   kDescription + " cannot be read: ..."},
        Damage{"page_gone", [](const auto& f) { std::filesystem::remove(f / kPage); },
               "ERROR: Cannot set font to \"hurt\", the page picture " + kPage + " of " +
                   kDescription + " is missing."},
        Damage{"description_gone", [](const auto& f) { std::filesystem::remove(f / kDescription); },
               "ERROR: Cannot set font to \"hurt\", its description " + kDescription +
                   " cannot be read: ..."},
        Damage{"broken_xml",
               [](const auto& f) { std::ofstream(f / kDescription) << "<font><info face=\"x\""; },
               "Error parsing start element tag"},
        Damage{"empty_description", [](const auto& f) { truncate(f / kDescription, 0); },
               "No document element found"},
        Damage{"unquoted_attribute",
               [](const auto& f) { std::ofstream(f / kDescription) << "<font><info face=x/>"; },
               "Error parsing element attribute"},
        Damage{"missing_info",
               [](const auto& f) { std::ofstream(f / kDescription) << "<font></font>"; },
               "font is missing element info"},
        Damage{"char_without_code",
               [](const auto& f) {
                 std::ofstream(f / kDescription)
                     << "<font><info face=\"hurt\" size=\"8\" bold=\"0\" italic=\"0\"/>"
                        "<common lineHeight=\"8\"/><chars><char x=\"0\" y=\"0\" width=\"2\" "
                        "height=\"2\"/></chars></font>";
               },
               "Invalid font xml data!"}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
