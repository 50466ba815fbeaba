/*
 * Builds a small, known BMFont for font tests. fixtureDescription gives the AngelCode XML and
 * fixturePage gives a bitmap in which each glyph's rectangle is solid white. fixtureFont parses
 * the description through the XML wrapper and hands both to fromAngelCode.
 */
#include "tests/support/FontFixture.h"

#include "platform/Xml.h"

namespace testsupport {

std::string fixtureDescription() {
  // The XML layer decodes "&amp;lt;" to the text "&lt;", so those letter attributes reach the font
  // reader still escaped. Entries with no id rely on letter alone. The space entry has width 0 and
  // height 20, so it has no picture.
  return R"(<?xml version="1.0"?>
<font>
  <info face="fixture" size="10" bold="1" italic="0"/>
  <common lineHeight="10" base="8"/>
  <pages><page id="0" file="fixture_0.png"/></pages>
  <chars count="11">
    <char letter="space" id="99" x="0" y="0" width="0" height="20" xoffset="0" yoffset="0" xadvance="3"/>
    <char id="65" x="0" y="0" width="5" height="6" xoffset="0" yoffset="1" xadvance="6"/>
    <char letter="B" id="200" x="6" y="0" width="4" height="6" xoffset="0" yoffset="1" xadvance="5"/>
    <char id="106" x="11" y="0" width="3" height="7" xoffset="-1" yoffset="2" xadvance="3"/>
    <char id="87" x="15" y="0" width="9" height="9" xoffset="0" yoffset="3" xadvance="10"/>
    <char id="102" x="25" y="0" width="6" height="6" xoffset="0" yoffset="1" xadvance="4"/>
    <char id="45" x="32" y="0" width="3" height="1" xoffset="0" yoffset="3" xadvance="4"/>
    <char letter="&amp;lt;" x="36" y="0" width="3" height="5" xadvance="4"/>
    <char letter="&amp;quot;" x="40" y="0" width="3" height="2" xadvance="4"/>
    <char letter="&amp;amp;" x="44" y="0" width="4" height="5" xadvance="5"/>
    <char letter="&amp;gt;" x="49" y="0" width="3" height="5" xadvance="4"/>
  </chars>
</font>)";
}

platform::BitmapDataPtr fixturePage() {
  // A 64 x 16 page, transparent and filled with 0, so only the rectangles painted below are
  // opaque.
  auto page = std::make_shared<platform::BitmapData>(64, 16, true, 0);
  // One rectangle per glyph that has a picture, matching its x, y, width and height in the
  // description. The zero-width space has no rectangle.
  const platform::Rectangle areas[] = {{0, 0, 5, 6},  {6, 0, 4, 6},  {11, 0, 3, 7}, {15, 0, 9, 9},
                                       {25, 0, 6, 6}, {32, 0, 3, 1}, {36, 0, 3, 5}, {40, 0, 3, 2},
                                       {44, 0, 4, 5}, {49, 0, 3, 5}};
  // 0xFFFFFFFF is opaque white, which makes every glyph pixel fully covered.
  for (const platform::Rectangle& r : areas) page->fillRect(r, 0xFFFFFFFF);
  return page;
}

lanthorn::bitmapFont::BitmapFontPtr fixtureFont() {
  return lanthorn::bitmapFont::BitmapFont::fromAngelCode(
      fixturePage(), platform::XmlDocument(fixtureDescription()));
}

}  // namespace testsupport
