/*
 * Wraps pugixml: XmlDocument parses text into a shared pugi document, and each XmlElement holds
 * that shared pointer together with a raw node handle, so elements keep their document alive.
 * child and attribute throw platform::Error naming the element when what is asked for is absent;
 * children returns an empty vector instead.
 */
#include "platform/Xml.h"

#include <pugixml.hpp>

#include "platform/Error.h"

namespace platform {

std::string XmlElement::name() const {
  // A pugi node is rebuilt from the stored internal pointer on each call.
  return pugi::xml_node(node_).name();
}

XmlElement XmlElement::child(const std::string& childName) const {
  const pugi::xml_node found = pugi::xml_node(node_).child(childName.c_str());
  if (!found) throw Error(name() + " is missing element " + childName);
  // The shared document is passed on, so the new element keeps the parse tree alive on its own.
  return XmlElement(document_, found.internal_object());
}

std::vector<XmlElement> XmlElement::children(const std::string& childName) const {
  std::vector<XmlElement> result;
  for (const pugi::xml_node c : pugi::xml_node(node_).children(childName.c_str())) {
    result.push_back(XmlElement(document_, c.internal_object()));
  }
  return result;
}

bool XmlElement::hasAttribute(const std::string& attributeName) const {
  return bool(pugi::xml_node(node_).attribute(attributeName.c_str()));
}

std::string XmlElement::attribute(const std::string& attributeName) const {
  const pugi::xml_attribute a = pugi::xml_node(node_).attribute(attributeName.c_str());
  if (!a) throw Error(name() + " is missing attribute " + attributeName);
  // An attribute that is present but empty returns its empty value rather than throwing.
  return a.value();
}

XmlDocument::XmlDocument(const std::string& text) {
  auto document = std::make_shared<pugi::xml_document>();
  // The buffer is parsed with its explicit size, so the string is read in full, embedded NULs
  // included.
  const pugi::xml_parse_result result = document->load_buffer(text.data(), text.size());
  // The exception carries pugixml's own description of the parse failure.
  if (!result) throw Error(result.description());
  document_ = std::move(document);
}

XmlElement XmlDocument::firstElement() const {
  // A document that parsed has an element: the reader refuses one without.
  return XmlElement(document_, document_->document_element().internal_object());
}

}  // namespace platform
