#pragma once
// An .xlsx read back as the XML of its parts, for tests that check what the writer really put in
// the file: cells, their styles (locked or not, fill, font, alignment), formulas, sheet settings.
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "support/classeurs_test.h"

namespace korvalis::test {

class ClasseurLu {
 public:
  explicit ClasseurLu(const std::filesystem::path& chemin) {
    for (auto& [nom, octets] : lire_zip(chemin)) {
      auto& doc = parties_[nom];
      if (!doc.load_buffer(octets.data(), octets.size())) throw std::runtime_error("XML illisible : " + nom);
    }
  }

  const pugi::xml_document& partie(const std::string& nom) const {
    const auto it = parties_.find(nom);
    if (it == parties_.end()) throw std::runtime_error("partie absente : " + nom);
    return it->second;
  }
  bool contient(const std::string& nom) const { return parties_.contains(nom); }

  pugi::xml_node feuille(int numero) const {
    return partie("xl/worksheets/sheet" + std::to_string(numero) + ".xml").child("worksheet");
  }

  // The cell named `ref` ("F3") of a sheet; an empty node when the sheet has none.
  pugi::xml_node cellule(int numero_feuille, const std::string& ref) const {
    return cellule_de(feuille(numero_feuille), ref);
  }
  static pugi::xml_node cellule_de(const pugi::xml_node& worksheet, const std::string& ref) {
    return worksheet.child("sheetData").find_node([&](const pugi::xml_node& n) {
      return std::string(n.name()) == "c" && ref == n.attribute("r").value();
    });
  }

  // The cell format (cellXfs entry) a cell uses.
  pugi::xml_node format(const pugi::xml_node& cellule) const {
    const int index = cellule.attribute("s").as_int(0);
    return element(partie("xl/styles.xml").child("styleSheet").child("cellXfs"), index);
  }
  pugi::xml_node police(const pugi::xml_node& xf) const {
    return element(partie("xl/styles.xml").child("styleSheet").child("fonts"), xf.attribute("fontId").as_int());
  }
  pugi::xml_node remplissage(const pugi::xml_node& xf) const {
    return element(partie("xl/styles.xml").child("styleSheet").child("fills"), xf.attribute("fillId").as_int());
  }
  pugi::xml_node bordure(const pugi::xml_node& xf) const {
    return element(partie("xl/styles.xml").child("styleSheet").child("borders"), xf.attribute("borderId").as_int());
  }

  // Excel's rule: a cell is locked unless its format says locked="0".
  bool verrouillee(int numero_feuille, const std::string& ref) const {
    const auto c = cellule(numero_feuille, ref);
    if (!c) return true;
    return format(c).child("protection").attribute("locked").as_string("1") != std::string("0");
  }

 private:
  static pugi::xml_node element(const pugi::xml_node& parent, int index) {
    int i = 0;
    for (auto n : parent.children()) {
      if (i++ == index) return n;
    }
    return {};
  }

  std::map<std::string, pugi::xml_document> parties_;
};

}  // namespace korvalis::test
