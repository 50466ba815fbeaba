#include "lanthorn/util/Fontclass.h"

#include "lanthorn/Convert.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "lanthorn/bitmapFont/BitmapTextField.h"
#include "lanthorn/util/Fontfile.h"

namespace lanthorn::util {

Fontclass::Fontclass(const std::string& fontname, double fontsize) {
  // A type other than "bitmap" or "ttf" leaves both fields null and the name and size unset.
  type = Text::fontfileof(fontname).type;
  if (type == "bitmap") {
    loadbitmapfont(fontname, fontsize);
  } else if (type == "ttf") {
    loadttffont(fontname, fontsize);
  }
}

void Fontclass::loadbitmapfont(const std::string& fontname, double fontsize) {
  name = fontname;
  size = fontsize;
  tf_bitmap = std::make_shared<bitmapFont::BitmapTextField>(Text::fontfileof(fontname).bitmapfont);
  tf_bitmap->maxPictureWidth = tf_bitmap->maxPictureHeight = Text::picturelimit();
  tf_bitmap->set_text("???");
  height = tf_bitmap->textHeight();
  tf_bitmap->set_background(false);
  tfbitmap = std::make_shared<platform::BitmapData>(Gfx::screenwidth, Gfx::screenheight, true, 0);
}

void Fontclass::loadttffont(const std::string& fontname, double fontsize) {
  name = fontname;
  size = fontsize;
  tf_ttf = std::make_shared<platform::TextField>();
  tf_ttf->embedFonts = true;
  tf_ttf->setDefaultTextFormat(
      platform::TextFormat(Text::getfonttypename(fontname), Convert::toint(fontsize), 0, false));
  tf_ttf->selectable = false;
  tf_ttf->setWidth(Gfx::screenwidth);
  tf_ttf->setHeight(Gfx::screenheight);
  tf_ttf->antiAliasType = platform::AntiAliasType::NORMAL;
  tf_ttf->setText("???");
  tfbitmap = std::make_shared<platform::BitmapData>(Gfx::screenwidth, Gfx::screenheight, true, 0);
  tf_ttf->setHeight(Gfx::screenheight);
}

void Fontclass::clearbitmap() {
  // Fills every pixel with 0, which is fully transparent because the picture was made transparent.
  tfbitmap->fillRect(tfbitmap->rect(), 0);
}

}  // namespace lanthorn::util
