/*
 * Tests the XML wrapper: name-based navigation from the first element, child filtering that keeps
 * document order, entity decoding in attribute values, elements that stay usable after their
 * document object is gone, and the exact error texts for missing names and malformed input.
 */
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "tests/support/Raised.h"

using platform::XmlDocument;
using platform::XmlElement;

namespace {

// The comment before the root and the <other> among the <char> elements make children("char") skip
// non-matching nodes. The escaped attribute values exercise entity decoding.
const char* kDoc = R"(<?xml version="1.0"?>
<!-- a comment before the root -->
<font>
  <info face="x &amp; y" size="12"/>
  <chars>
    <char id="1"/>
    <other id="9"/>
    <char id="2"/>
    <char id="3" letter="&lt;"/>
  </chars>
</font>)";

}  // namespace

TEST(Xml, AccessesElementsAndAttributesInDocumentOrder) {
  const XmlDocument doc(kDoc);
  const XmlElement root = doc.firstElement();
  EXPECT_EQ(root.name(), "font");
  const XmlElement info = root.child("info");
  EXPECT_TRUE(info.hasAttribute("face"));
  EXPECT_FALSE(info.hasAttribute("bold"));
  EXPECT_EQ(info.attribute("face"), "x & y");  // entities are decoded
  std::vector<std::string> ids;
  // The "9" from <other> must not appear; only the <char> ids are collected, in document order.
  for (const XmlElement& c : root.child("chars").children("char")) ids.push_back(c.attribute("id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(root.child("chars").children("char")[2].attribute("letter"), "<");
  EXPECT_TRUE(root.children("nothing").empty());
}

TEST(Xml, ElementsOutliveTheirDocumentObject) {
  // The XmlDocument temporary is destroyed at the end of this statement, and info is read
  // afterwards.
  const XmlElement info = XmlDocument(kDoc).firstElement().child("info");
  EXPECT_EQ(info.attribute("size"), "12");
}

TEST(Xml, MissingElementOrAttributeNamesTheElement) {
  const XmlElement root = XmlDocument(kDoc).firstElement();
  // raisedText runs the lambda and returns the text of the error it raises. The text names the
  // element being searched, not the missing one.
  EXPECT_EQ(testsupport::raisedText([&] { root.child("common"); }),
            "font is missing element common");
  EXPECT_EQ(testsupport::raisedText([&] { root.child("info").attribute("bold"); }),
            "info is missing attribute bold");
  EXPECT_EQ(testsupport::raisedText([&] { root.child("chars").child("info"); }),
            "chars is missing element info");
}

TEST(Xml, MalformedDocumentRaisesTheReadersOwnText) {
  // These texts come straight from the parser without rewording, so they follow whatever the
  // parser reports.
  EXPECT_EQ(testsupport::raisedText([] { XmlDocument("<font><info></font>"); }),
            "Start-end tags mismatch");
  EXPECT_EQ(testsupport::raisedText([] { XmlDocument(""); }), "No document element found");
  EXPECT_EQ(testsupport::raisedText([] { XmlDocument("<font a=1/>"); }),
            "Error parsing element attribute");
}
