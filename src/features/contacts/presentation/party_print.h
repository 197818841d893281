#pragma once

#include "core/database/generated/catalogue.g.h"
#include "features/contacts/presentation/party_filter.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QStringList>
#include <QList>
#include <QPagedPaintDevice>
#include <QString>
#include <vector>

namespace brovan {

// The printed party list: pages of 32 rows painted as images (Bengali shaped by Qt's
// text engine) at 2.5 device pixels per logical pixel, one image per A4 page, the total
// on the last page only.
struct PartyPrintJob {
    QString title;
    bool isCustomer = true;
    std::vector<Customer> rows; // already filtered, in the order to print
    DueMap dues;
    QDate today;
};

constexpr int kPartyRowsPerPage = 32;
constexpr double kPartyPrintScale = 2.5;
constexpr int kPartySheetWidth = 800;

int partyPageCount(int rows);
// A due figure as it prints: rounded as the money formatter rounds it, its sign kept.
double partyPrintFigure(double due);
// A due as it prints: the amount owed, or an advance (a figure below 0) said as one.
QString partyPrintAmount(double figure);
// The sum of the rows' figures as printed (an advance counting against the dues).
double partyPrintTotal(const PartyPrintJob& job);
// One page's image (pageIndex from 0); `drawnTexts`, when given, receives the page's own
// lines as painted (title, date, page number, total) and each row's amount.
QImage paintPartyPage(const PartyPrintJob& job, int pageIndex, QStringList* drawnTexts = nullptr);
// Every page onto a paged device (a PDF writer or a printer), each image scaled to the
// width between 20-point margins and centred.
void paintPartyList(QPagedPaintDevice& device, const PartyPrintJob& job);
QByteArray partyListPdf(const PartyPrintJob& job);

} // namespace brovan
