#pragma once

#include <QObject>
#include <functional>

class DateEdit;
class Dataset;
class MaskedEdit;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class RecordGrid;
class ScreenBehaviour;

// The "Histórico" tab of a sale screen: dated notes of the sale shown ("Observação", "Data", "Hora",
// "Incluir", "Sair") over the grid of its notes. Notes are only added, never changed or deleted.
class HistoryTab : public QObject {
  Q_OBJECT
 public:
  // Adds the tab to `pages`; `sale` gives the sale shown (0 when none).
  HistoryTab(QTabWidget *pages, ScreenBehaviour &behaviour, std::function<int()> sale, QObject *parent);

  QWidget *page() const { return page_; }
  // Where a screen puts what the tab shows above the note fields (the sale's numbers).
  QVBoxLayout *layout() const { return layout_; }
  // Reads the notes of the sale shown again; without one the list is closed.
  void reopen();

 public slots:
  // A note is added only when the note, the date and the time are all typed.
  void btincluirClick();

 signals:
  void closeRequested();

 private:
  ScreenBehaviour &behaviour_;
  std::function<int()> sale_;
  QWidget *page_ = nullptr;
  QVBoxLayout *layout_ = nullptr;
  QLineEdit *edobservacao_ = nullptr;
  DateEdit *medataobs_ = nullptr;
  MaskedEdit *mehoraobs_ = nullptr;
  Dataset *notes_ = nullptr;
  RecordGrid *DBGrid3_ = nullptr;
};
