#pragma once

// Shared by the stock screens' tests: the catalogue fixture, in English, with no
// adjustment lines kept from an earlier test (they outlive their screen by design).
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/stock_provider.h"

namespace brovan::test {

class StockScreenTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        StockAdjustmentNotifier::instance().clear();
        language = Localization::instance().language();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        StockAdjustmentNotifier::instance().clear();
        Localization::instance().setLanguage(language);
        CatalogueTest::TearDown();
    }
    QString language;
};

} // namespace brovan::test
