#pragma once

// Shared by the pricing settings tests: the catalogue fixture (a real database file and
// the stand-in), in English, with the key the pricing screen's writes need.
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/pricing_settings_controller.h"

namespace brovan::test {

class PricingTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        previousLanguage = Localization::instance().language();
        Localization::instance().chooseLanguage(QStringLiteral("en"));
        grantOnly({QString::fromLatin1(PricingController::editPermission)});
    }
    void TearDown() override
    {
        Localization::instance().chooseLanguage(previousLanguage);
        CatalogueTest::TearDown();
    }
    QString previousLanguage;
};

} // namespace brovan::test
