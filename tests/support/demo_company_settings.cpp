// The settings pages' keys of the demo company's tenant document, so each page opens on
// values a shop would have: regional and tax values, reward points, custom fields of
// products and parties, WhatsApp reminders and a fixed voucher date.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedSettings(SyncStandIn& sync)
{
    QJsonObject s = sync.settings();
    // Builds one custom field definition, so product and contact fields share the same four keys.
    const auto field = [](const char16_t* key, const char16_t* label, const char16_t* type, bool required) {
        return QJsonObject{{u"key"_s, QString::fromUtf16(key)}, {u"label"_s, QString::fromUtf16(label)},
            {u"type"_s, QString::fromUtf16(type)}, {u"required"_s, required}};
    };
    s.insert(u"businessSells"_s, u"products"_s);
    s.insert(u"website"_s, u"https://notunbazar.example.com.bd"_s);
    s.insert(u"tradeLicense"_s, u"DNCC-0452189"_s);
    s.insert(u"priceDecimals"_s, 2);
    s.insert(u"showCurrencySymbol"_s, true);
    s.insert(u"timezone"_s, QString::fromLatin1(timeZone));
    s.insert(u"vatRegistered"_s, true);
    s.insert(u"priceIncludesVat"_s, false);
    s.insert(u"rewardPointsEnabled"_s, true);
    s.insert(u"rewardEarnAmount"_s, 100);
    s.insert(u"rewardEarnPoints"_s, 1);
    s.insert(u"rewardRedeemPoints"_s, 100);
    s.insert(u"rewardRedeemAmount"_s, 10);
    s.insert(u"rewardMinimumRedeemPoints"_s, 50);
    s.insert(u"rewardMaxRedeemPercent"_s, 20);
    s.insert(u"rewardExpiryDays"_s, 365);
    s.insert(u"productCustomFields"_s, QJsonArray{field(u"warranty_months", u"ওয়ারেন্টি (মাস)", u"number", false),
                                           field(u"origin", u"উৎপাদনের দেশ", u"text", false)});
    s.insert(u"contactCustomFields"_s, QJsonArray{field(u"nid", u"জাতীয় পরিচয়পত্র নম্বর", u"text", true),
                                           field(u"birthday", u"জন্মদিন", u"date", false)});
    s.insert(u"whatsappEnabled"_s, true);
    s.insert(u"whatsappOverdueDays"_s, 7);
    // Replaces the whole object, so SMS keys set earlier are dropped, unlike the transaction
    // settings below, which are merged.
    s.insert(u"smsSettings"_s, QJsonObject{{u"enabled"_s, false}, {u"provider"_s, u"ssl_wireless"_s}});
    // toObject returns a copy, and an empty object if the key is missing, so the group has to be
    // inserted again after the change.
    QJsonObject group = s.value(u"transactionSettings"_s).toObject();
    group.insert(u"defaultDateMode"_s, u"today"_s);
    group.insert(u"rateSource"_s, u"master"_s);
    s.insert(u"transactionSettings"_s, group);
    sync.setSettings(s);
}

} // namespace brovan::test
