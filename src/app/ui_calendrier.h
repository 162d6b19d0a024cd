#pragma once
#include <QWidget>

#include <functional>
#include <string>

#include "app/calendrier.h"

class QGridLayout;
class QLabel;

namespace korvalis {

// The date picker: one month at a time, weeks from Monday; a click on a day hands it to
// `on_select` as dd/mm/yyyy and closes the picker. Shown (modal) by its constructor; it destroys
// itself when closed.
class CalendarDialog : public QWidget {
  Q_OBJECT

 public:
  CalendarDialog(QWidget* parent, const std::string& initial_date_str,
                 std::function<void(const std::string&)> on_select);

  const Mois& mois_affiche() const { return mois_; }
  void afficher(const Mois& mois);
  void choisir_jour(int jour);

 private:
  Mois mois_;
  std::function<void(const std::string&)> on_select_;
  QLabel* titre_ = nullptr;
  QGridLayout* jours_ = nullptr;
};

}  // namespace korvalis
