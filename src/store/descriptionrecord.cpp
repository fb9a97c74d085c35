/*
 * Gives the site table its field names from one static list, which is built on the first call and
 * then returned by reference, so callers share it and need not copy it.
 */
#include "store/descriptionrecord.h"

namespace verdanta::record {

const QStringList &siteFieldNames()
{
    // The position of a name fixes its column: "Широта" at index 12 is column 13. A name inserted
    // or moved here shifts the later ones off their columns.
    static const QStringList names = {
        QStringLiteral("Формация"),
        QStringLiteral("Ассоциация"),
        QStringLiteral("№ полевой"),
        QStringLiteral("№ камеральный"),
        QStringLiteral("Ключевые слова"),
        QStringLiteral("Автор"),
        QStringLiteral("Дата"),
        QStringLiteral("Источник"),
        QStringLiteral("Страна"),
        QStringLiteral("Область"),
        QStringLiteral("Ближайший нас. пункт"),
        QStringLiteral("Объект"),
        QStringLiteral("Широта"),
        QStringLiteral("Долгота"),
        QStringLiteral("Высота"),
        QStringLiteral("Система координат"),
        QStringLiteral("Площадь описания, кв.м"),
        QStringLiteral("Природная зона"),
        QStringLiteral("Положение в ландшафте"),
        QStringLiteral("Уклон"),
        QStringLiteral("Тип объекта"),
        QStringLiteral("Воздействие на объект"),
        QStringLiteral("Тип почвы"),
        QStringLiteral("Влажность почвы"),
        QStringLiteral("Глубина ГВ, см"),
        QStringLiteral("Облачность"),
    };
    return names;
}

} // namespace verdanta::record
