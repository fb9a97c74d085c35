/*
 * Builds the choice lists of the entry panel and, from them, the ComboStart entries that tell how
 * its combo boxes begin. The lists are static locals made on the first call, so comboStarts() can
 * use the other functions without depending on any start-up order. Its entries hold copies of the
 * lists, and comboStart() finds an entry by control name. The blanks and tabs in month and year
 * items go into the stored date, so item texts are data and not just labels.
 */
#include "store/fixedlists.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace verdanta::fixedlists {
namespace {

// Takes the list by value, so the prepend works on its own copy. The empty item gets index 0 and
// the first named one index 1: soilDensities() has four items, with "Рыхлое" at index 1.
QStringList ledByEmpty(QStringList items)
{
    items.prepend(QString());
    return items;
}

} // namespace

const QStringList &regions()
{
    // No empty item leads this list. "Калининградская" and "Курская" each stand twice, so
    // indexOf() on such a text gives the first of the pair, never the second.
    static const QStringList items = {
        u"Агинский Бурятский АО"_s,
        u"Адыгея"_s,
        u"Алтай"_s,
        u"Алтайский"_s,
        u"Амурская"_s,
        u"Архангельская"_s,
        u"Башкортостан"_s,
        u"Белгородская"_s,
        u"Брянская"_s,
        u"Бурятия"_s,
        u"Владимирская"_s,
        u"Волгоградская"_s,
        u"Вологодская"_s,
        u"Воронежская"_s,
        u"Дагестан"_s,
        u"Еврейская АО"_s,
        u"Ивановская"_s,
        u"Ингушетия"_s,
        u"Иркутская"_s,
        u"Кабардино-Балкарская"_s,
        u"Калининградская"_s,
        u"Калининградская"_s,
        u"Калмыкия"_s,
        u"Калужская"_s,
        u"Камчатская"_s,
        u"Карелия"_s,
        u"Кемеровская"_s,
        u"Кировская"_s,
        u"Коми"_s,
        u"Коми-Пермяцкий АО"_s,
        u"Корякский АО"_s,
        u"Костромская"_s,
        u"Краснодарский"_s,
        u"Красноярский"_s,
        u"Курганская"_s,
        u"Курская"_s,
        u"Курская"_s,
        u"Ленинградская"_s,
        u"Магаданская"_s,
        u"Марий Эл"_s,
        u"Мордовия"_s,
        u"Москва"_s,
        u"Московская"_s,
        u"Мурманская"_s,
        u"Ненецкий АО"_s,
        u"Нижегородская"_s,
        u"Новгородская"_s,
        u"Новосибирская"_s,
        u"Омская"_s,
        u"Оренбургская"_s,
        u"Орловская"_s,
        u"Пензенская"_s,
        u"Пермская"_s,
        u"Приморский"_s,
        u"Псковская"_s,
        u"Резерв"_s,
        u"Ростовская"_s,
        u"Рязанская"_s,
        u"Самарская"_s,
        u"Санкт-Петербург"_s,
        u"Саратовская"_s,
        u"Саха (Якутия)"_s,
        u"Сахалинская"_s,
        u"Свердловская"_s,
        u"Северная Осетия - Алания"_s,
        u"Смоленская"_s,
        u"Ставропольский"_s,
        u"Таймырский (Долгано-Ненецкий) АО"_s,
        u"Тамбовская"_s,
        u"Татарстан"_s,
        u"Тверская"_s,
        u"Томская"_s,
        u"Тульская"_s,
        u"Тыва"_s,
        u"Тюменская"_s,
        u"Удмуртская"_s,
        u"Ульяновская"_s,
        u"Хабаровский"_s,
        u"Хакасия"_s,
        u"Ханты-Мансийский АО"_s,
        u"Челябинская"_s,
        u"Чеченская"_s,
        u"Читинская"_s,
        u"Чувашская"_s,
        u"Чукотский АО"_s,
        u"Эвенкийский АО"_s,
        u"Ямало-Ненецкий АО"_s,
        u"Ярославская"_s
    };
    return items;
}

const QStringList &soilColours()
{
    static const QStringList items = ledByEmpty({
        u"Чёрная"_s, u"Тёмно-каштановая"_s, u"Каштановая"_s, u"Светло-каштановая"_s, u"Коричневая"_s,
        u"Красная"_s, u"Оранжевая"_s, u"Желтая"_s, u"Светло-желтая"_s, u"Белая"_s, u"Белесоватая"_s,
        u"Светло-серая"_s, u"Серая"_s, u"Тёмно-серая"_s, u"Тёмно-бурая"_s, u"Бурая"_s, u"Светло-бурая"_s,
        u"Палевая"_s,
    });
    return items;
}

const QStringList &soilTextures()
{
    static const QStringList items = ledByEmpty({
        u"Песок"_s, u"Супесь"_s, u"Лёгкий суглинок"_s, u"Средний суглинок"_s, u"Тяжелый суглинок"_s,
        u"Глина"_s, u"Торф"_s,
    });
    return items;
}

const QStringList &soilStructures()
{
    static const QStringList items = ledByEmpty({
        u"Глыбистая"_s, u"Комковатая"_s, u"Ореховатая"_s, u"Зернистая"_s, u"Пылеватая"_s,
        u"Столбчатая"_s, u"Призматическая"_s, u"Плитчатая"_s, u"Пластинчатая"_s, u"Листоватая"_s,
    });
    return items;
}

const QStringList &soilAdditions()
{
    static const QStringList items = ledByEmpty({
        u"Мелкозернистое"_s, u"Пористое"_s, u"Тонкотрещиноватое"_s, u"Трещиноватое"_s,
    });
    return items;
}

const QStringList &soilDensities()
{
    static const QStringList items = ledByEmpty({u"Рыхлое"_s, u"Уплотнённое"_s, u"Плотное"_s});
    return items;
}

const QStringList &neoformations()
{
    static const QStringList items = ledByEmpty({
        u"Ортштейны"_s, u"Роренштейны"_s, u"Ортзанды"_s, u"Плёнки FeOH"_s, u"Образования Mg"_s,
        u"Белоглазка"_s, u"Журавчики"_s, u"Друзы"_s, u"Конкреции"_s, u"Налеты и скопления (Cl и SO)"_s,
        u"Карбонатные коры"_s, u"Бобовины"_s, u"Желваки"_s, u"Латеритный панцирь"_s,
    });
    return items;
}

const QStringList &inclusions()
{
    static const QStringList items = ledByEmpty({
        u"Валуны"_s, u"Галька"_s, u"Строительный мусор"_s, u"Раковины и кости животных"_s,
        u"Археологические находки"_s,
    });
    return items;
}

const QStringList &days()
{
    // Starting from the empty item makes the index equal the day: "1" is at index 1 and "31" at
    // index 31, 32 items in all.
    static const QStringList items = [] {
        QStringList l{QString()};
        for (int d = 1; d <= 31; ++d)
            l.append(QString::number(d));
        return l;
    }();
    return items;
}

const QStringList &months()
{
    // The trailing blanks are part of the items and so of the stored date.
    static const QStringList items = [] {
        // The blanks do not pad the names to one width: "Март" with 8 comes to 12 characters,
        // "Сентябрь" with 0 stays at 8. The counts cannot be computed from the names and must be
        // kept as they stand.
        const std::pair<const char16_t *, int> m[] = {
            {u"Январь", 4}, {u"Февраль", 1}, {u"Март", 8},     {u"Апрель", 5},
            {u"Май", 10},   {u"Июнь", 7},    {u"Июль", 7},     {u"Август", 5},
            {u"Сентябрь", 0}, {u"Октябрь", 2}, {u"Ноябрь", 3}, {u"Декабрь", 1},
        };
        // The empty item at index 0 makes the index the month number, so the order of m matters:
        // "Декабрь" is item 12.
        QStringList l{QString()};
        for (const auto &[name, blanks] : m)
            l.append(QString::fromUtf16(name) + QString(blanks, u' '));
        return l;
    }();
    return items;
}

const QStringList &years()
{
    // Each year item ends with a tab, which the stored date keeps. The list reaches the
    // current year, so that this season's descriptions can be dated from it.
    static const QStringList items = [] {
        QStringList l;
        // The clock is read once, when the list is first built; a program left running into a new
        // year keeps the old list. There is no empty item, so the current year is at index 0.
        for (int y = QDate::currentDate().year(); y >= 1899; --y)
            l.append(QString::number(y) + u'\t');
        return l;
    }();
    return items;
}

const QList<ComboStart> &comboStarts()
{
    using K = ComboStart::Kind;
    static const QList<ComboStart> starts = [] {
        QList<ComboStart> s;
        // The kind and the flag are only recorded: items stay in the order given, whatever sorted
        // says. For items, {} means no items at all, while {QString()} is a list with one empty
        // item.
        auto add = [&](const QString &name, const QString &text, const QStringList &items, K kind, bool sorted) {
            s.append(ComboStart{name, text, items, kind, sorted});
        };
        // With neither text nor items these still get an entry, so comboStart() returns their kind
        // and sorted flag and not nullptr.
        for (const char *n : {"CmbBx_FRM", "CmbBx_OBJ", "CmbBx_VZD", "CmbBx_TPV", "CmbBx_KR1"})
            add(QString::fromLatin1(n), {}, {}, K::History, true);
        for (const char *n : {"CmbBx_ASS", "CmbBx_AVT"})
            add(QString::fromLatin1(n), {}, {QString()}, K::History, true);
        // CmbBx_KR1 is not in this group: it is added above with K::History, while KR2 to KR9 and
        // KR0 are K::Fixed.
        for (const char *n : {"CmbBx_PRV", "CmbBx_KR2", "CmbBx_KR3", "CmbBx_KR4", "CmbBx_KR5", "CmbBx_KR6",
                              "CmbBx_KR7", "CmbBx_KR8", "CmbBx_KR9", "CmbBx_KR0"})
            add(QString::fromLatin1(n), {}, {}, K::Fixed, true);
        add(u"CmbBx_IST"_s, u"Полевой бланк"_s, {QString(), u"Полевой бланк"_s}, K::History, true);
        add(u"CmbBx_STR"_s, u"Россия"_s,
            {u"Белоруссия"_s, u"Гондурас"_s, u"Казахстан"_s, u"Россия"_s, u"Украина"_s}, K::History, true);
        // The initial text is a prompt and not one of the items, so looking it up in the list
        // finds nothing; the next entry works the same way.
        add(u"CmbBx_REG"_s, u"Выберите субъект федерации"_s, regions(), K::History, true);
        add(u"CmbBx_NSP"_s, u"Выберите нас. пункт."_s,
            {u"Москва"_s, u"Петрозаводск"_s, u"Ростов на Дону"_s, u"Санкт-Петербург"_s, u"Шахты"_s}, K::History,
            true);
        add(u"CmbBx_SKD"_s, {}, {QString(), u"WGS-84"_s, u"СК-42"_s}, K::History, true);
        add(u"CmbBx_NTZ"_s, {},
            {QString(), u"лесная"_s, u"лесостепная"_s, u"полупустынная"_s, u"пустыни и полупустыни"_s,
             u"пустыни и полупустыни при близких грунтовых водах"_s, u"северная часть лесной зоны"_s,
             u"степная"_s, u"южная часть лесной зоны"_s},
            K::Fixed, false);
        add(u"CmbBx_LAN"_s, {}, {QString(), u"Плакор"_s, u"Пойма"_s}, K::History, true);
        add(u"CmbBx_TPO"_s, {},
            {QString(), u"Бахча"_s, u"Газон"_s, u"Естественная растительность"_s, u"Кладбище"_s, u"Лесопарк"_s,
             u"Лесополоса"_s, u"Парк"_s, u"Поле"_s, u"Промзона"_s, u"Сад"_s, u"Сквер"_s},
            K::History, true);
        // The text starts empty though the list has no empty item, so the start state matches none
        // of the items. CmbBx_OBL is alike.
        add(u"CmbBx_VLA"_s, {}, {u"Влажная"_s, u"Мокрая"_s, u"Свежая"_s, u"Сухая"_s, u"Сырая"_s}, K::Fixed, false);
        add(u"CmbBx_OBL"_s, {}, {u"Облачно"_s, u"Переменно"_s, u"Ясно"_s}, K::Fixed, true);
        // Shared by the five layer boxes. The first two start with a layer filled in, and their
        // texts must be spelled as in this list to be one of its items.
        const QStringList layers{QString(), u"Мохово-лишайниковый"_s, u"Травяно-кустарничковый"_s};
        add(u"CmbBx_ya1"_s, u"Травяно-кустарничковый"_s, layers, K::History, true);
        add(u"CmbBx_ya2"_s, u"Мохово-лишайниковый"_s, layers, K::History, true);
        for (const char *n : {"CmbBx_ya3", "CmbBx_ya4", "CmbBx_ya5"})
            add(QString::fromLatin1(n), {}, layers, K::History, true);
        const QStringList phases{QString(), u"Вегетация"_s, u"Поздняя генерация (плоды)"_s, u"Покой"_s,
                                 u"Ранняя генерация (цветки)"_s};
        // The four boxes start with the four named phases, one each: vegetation, flowers, fruits,
        // rest. This is not the order of the list.
        add(u"CmbBx_fe1"_s, u"Вегетация"_s, phases, K::History, true);
        add(u"CmbBx_fe2"_s, u"Ранняя генерация (цветки)"_s, phases, K::History, true);
        add(u"CmbBx_fe3"_s, u"Поздняя генерация (плоды)"_s, phases, K::History, true);
        add(u"CmbBx_fe4"_s, u"Покой"_s, phases, K::History, true);
        add(u"CmbBx_PDS"_s, {}, {QString(), u"Лесная подстилка"_s, u"Моховой очес"_s, u"Степной войлок"_s},
            K::History, true);
        add(u"CmbBx_DR_"_s, {}, {}, K::History, true);
        add(u"CmbBx_CLR"_s, {}, soilColours(), K::Fixed, false);
        add(u"CmbBx_C37"_s, {}, soilColours(), K::Fixed, false);
        add(u"CmbBx_M27"_s, {}, soilTextures(), K::Fixed, false);
        add(u"CmbBx_S47"_s, {}, soilStructures(), K::Fixed, false);
        add(u"CmbBx_L57"_s, {}, soilAdditions(), K::Fixed, false);
        add(u"CmbBx_P67"_s, {}, soilDensities(), K::Fixed, false);
        add(u"CmbBx_N97"_s, {}, neoformations(), K::Fixed, false);
        add(u"CmbBx_V07"_s, {}, inclusions(), K::Fixed, false);
        add(u"CmbBx_Den"_s, {}, days(), K::Fixed, false);
        add(u"CmbBx_Mec"_s, {}, months(), K::Fixed, false);
        add(u"CmbBx_God"_s, {}, years(), K::Fixed, false);
        return s;
    }();
    return starts;
}

// The pointer refers into the static list, which is const once built, so it stays valid while the
// program runs and the caller must not delete it. The match is exact and case-sensitive:
// "CmbBx_ya1" is found, "CmbBx_YA1" is not. An unknown name gives nullptr, which callers have to
// check.
const ComboStart *comboStart(const QString &name)
{
    for (const ComboStart &s : comboStarts())
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace verdanta::fixedlists
