/*
 * Supplies the Russian help text as an ordered list of lines: the scale keys, the advice on
 * filling cells and naming taxa, and two small tables, one of cover points and one of the highest
 * value per scale. The main window joins the list with newlines and puts it into a read-only memo
 * that doesn't wrap, so each entry is one line on screen and a long one has to be scrolled
 * sideways. The numbers are plain text here, and changing one changes only what is displayed.
 */
#include "editor/helptext.h"

namespace verdanta::ambitor {

// The list is built on the first call and kept for later ones. Table columns are lined up with
// spaces inside the strings, so a changed entry needs its padding recounted: "РамУвл" has 6
// letters and 6 spaces, "РамБЗ" 5 and 7, and both values start after 12 characters.
const QStringList &helpLines()
{
    // The richness-salinity key is written "РамБЗ" here, as the analysis compares it byte for
    // byte: with a small last letter every entry so keyed would be silently ignored.
    static const QStringList lines = {
        QStringLiteral("РЕДАКТОР ЭКОЛОГИЧЕСКИХ ШКАЛ АМБИТОР"),
        QStringLiteral("ПРИЛОЖЕНИЕ К ПРОГРАММЕ VERDANTA 1.0"),
        QString(),
        QStringLiteral("Ключи шкал, построенных по методу Л.Г. Раменского,"),
        QStringLiteral("начинаются с букв \"Рам\". Сохраняйте эти ключи"),
        QStringLiteral("в точности: по ним программа находит шкалы."),
        QString(),
        QStringLiteral("РамУвл - шкала увлажнения"),
        QStringLiteral("РамБЗ - шкала богатства - засоления"),
        QStringLiteral("РамПер - шкала переменности увлажнения"),
        QStringLiteral("РамДиг - шкала пастбищной дигрессии"),
        QStringLiteral("РамАлл - шкала аллювиальности"),
        QString(),
        QStringLiteral("Отредактированные, но не содержащие информации ячейки помечайте"),
        QStringLiteral("символом ноль (\"0\")"),
        QString(),
        QStringLiteral("Названия таксонов вводите внимательно, буква в букву,"),
        QStringLiteral("как они записаны в описаниях. Запись с опечаткой"),
        QStringLiteral("в названии не найдёт своего таксона и окажется"),
        QStringLiteral("бесполезной, а то и припишет шкалы другому таксону."),
        QString(),
        QStringLiteral("Проективное покрытие указывается в баллах от 1 до 5"),
        QStringLiteral("ТАБЛИЦА ПЕРЕВОДА АБСОЛЮТНОГО ПРОЕКТИВНОГО ПОКРЫТИЯ"),
        QStringLiteral("В БАЛЛЫ ОБИЛИЯ Л.Г. РАМЕНСКОГО"),
        QStringLiteral("БАЛЛ   ПРОЕКТИВНОЕ ПОКРЫТИЕ,%"),
        QStringLiteral("1      менее 0,1"),
        QStringLiteral("2      от 0,1 до 0,2"),
        QStringLiteral("3      от 0,3 до 2,5"),
        QStringLiteral("4      от 2,5 до 8"),
        QStringLiteral("5      более 8"),
        QString(),
        QStringLiteral("\"Мин\" и \"Макс\" - минимум и максимум экологической"),
        QStringLiteral("амплитуды таксона по шкале. Минимум не меньше 1,"),
        QStringLiteral("наибольший допустимый максимум зависит от шкалы:"),
        QStringLiteral("ТАБЛИЦА МАКСИМАЛЬНЫХ ЗНАЧЕНИЙ ЭКОЛОГИЧЕСКИХ"),
        QStringLiteral("АМПЛИТУД ПО ШКАЛАМ"),
        QStringLiteral("ШКАЛА       МАКСИМАЛЬНЫЙ БАЛЛ"),
        QStringLiteral("РамУвл      120"),
        QStringLiteral("РамБЗ       100"),
        QStringLiteral("РамПер      20"),
        QStringLiteral("РамДиг      10"),
        QStringLiteral("РамАлл      10"),
        QString(),
        QStringLiteral("Права на экологические шкалы принадлежат их авторам."),
        QStringLiteral("Какие шкалы применять в работе, решает пользователь."),
    };
    // Returning a reference is sound because the list is static and outlives the call.
    return lines;
}

} // namespace verdanta::ambitor
