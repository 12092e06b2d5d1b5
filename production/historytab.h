#pragma once

#include <QObject>
#include <functional>

class DateEdit;
class Dataset;
class MaskedEdit;
class QLineEdit;
class QTabWidget;
class QWidget;
class RecordGrid;
class ScreenBehaviour;

// The "Histórico" tab of a health-plan sale screen: the dated notes of the sale shown, and a note typed
// with its date and time ("Incluir"). A note needs all three; the notes cannot be deleted.
class HistoryTab : public QObject {
  Q_OBJECT
 public:
  using SaleFn = std::function<int()>;
  // Adds the tab to `pages`; `sale` gives the sale shown (0: none).
  HistoryTab(QTabWidget *pages, ScreenBehaviour &behaviour, SaleFn sale, QObject *parent);

  // Lists the notes of the sale now shown (closes the list without one).
  void reopen();
  // The tab, for what a screen shows above the note fields (the sale's numbers).
  QWidget *page() const { return page_; }

 public slots:
  void btincluirClick();

 signals:
  // "Sair" of the tab.
  void closeRequested();

 private:
  ScreenBehaviour &behaviour_;
  SaleFn sale_;
  QWidget *page_ = nullptr;
  QLineEdit *edobservacao_ = nullptr;
  DateEdit *medataobs_ = nullptr;
  MaskedEdit *mehoraobs_ = nullptr;
  Dataset *history_ = nullptr;
  RecordGrid *DBGrid3_ = nullptr;
};
