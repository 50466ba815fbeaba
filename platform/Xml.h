#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace platform {

// One element of a parsed document. It keeps its document alive, so elements may outlive the
// XmlDocument they came from.
class XmlElement {
 public:
  // The element's tag name.
  std::string name() const;

  // The first child element called `childName`; raises Error with the text
  // name() + " is missing element " + childName when there is none.
  XmlElement child(const std::string& childName) const;

  // Every child element called `childName`, in document order (none: an empty list).
  std::vector<XmlElement> children(const std::string& childName) const;

  bool hasAttribute(const std::string& attributeName) const;

  // The attribute's text, entities decoded; raises Error with the text
  // name() + " is missing attribute " + attributeName when there is none.
  std::string attribute(const std::string& attributeName) const;

 private:
  friend class XmlDocument;
  XmlElement(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node_struct* node)
      : document_(std::move(document)), node_(node) {}

  std::shared_ptr<const pugi::xml_document> document_;
  pugi::xml_node_struct* node_;
};

// A parsed XML document. Copies share the same parsed tree.
class XmlDocument {
 public:
  // Parses the text; a malformed document raises Error with the reader's own description
  // ("Start-end tags mismatch", "No document element found", ...).
  explicit XmlDocument(const std::string& text);

  // The document's first element (its root).
  XmlElement firstElement() const;

 private:
  std::shared_ptr<const pugi::xml_document> document_;
};

}  // namespace platform
