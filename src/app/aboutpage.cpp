/*
 * Builds the contents of one tab: a text browser on the left, and on the right a picture above a
 * hidden button. Everything happens in the constructor, which leaves the three controls in public
 * members for the owner to use. Nothing is connected here. The page object and its controls are
 * children of the tab and are destroyed with it.
 */
#include "app/aboutpage.h"

#include "app/artwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace verdanta {

AboutPage::AboutPage(QWidget *tab) : QObject(tab)
{
    RichEditHELP = new QTextBrowser(tab);
    RichEditHELP->setObjectName(QStringLiteral("RichEditHELP"));
    RichEditHELP->setHtml(QStringLiteral(
        "<h2>Verdanta 1.1 // Мирвела</h2>"
        "<p>Программа для обработки геоботанических данных: ввода, хранения и просмотра геоботанических "
        "описаний растительности и оценки экологических условий местообитаний по экологическим шкалам "
        "Л. Г. Раменского.</p>"
        "<h3>Описания</h3>"
        "<p>Каждое описание содержит данные о местоположении и площадке, ярусы растительности и "
        "фенологические фазы, список до 150 видов с проективным покрытием, высотой, ярусом и фазой, "
        "почвенный профиль и до четырёх фотографий. Описания хранятся в файлах «.gbo».</p>"
        "<h3>Метод экологических шкал</h3>"
        "<p>Для каждого вида библиотека шкал задаёт интервал ступеней, в котором вид встречается при "
        "данном обилии. По видам описания программа оценивает положение местообитания на пяти шкалах: "
        "увлажнения (УВ), богатства и засоления почв (БЗ), переменности увлажнения (ПЕР), пастбищной "
        "дигрессии (ДИГ) и аллювиальности (АЛЛ). Оценки (среднее, стандартное отклонение или медиана) "
        "собираются в таблицу анализа; ординационный график располагает описания на двух выбранных "
        "шкалах.</p>"
        "<h3>Советы</h3>"
        "<ul>"
        "<li>Откройте файл кнопкой «Открыть»; выберите описание в таблице содержания, чтобы увидеть его "
        "целиком.</li>"
        "<li>Новое описание записывается в строку, выбранную в таблице содержания: выберите пустую "
        "строку.</li>"
        "<li>Переключатель в правом верхнем углу показывает и скрывает таблицу содержания и ярусы "
        "древостоя.</li>"
        "<li>Двойной клик по первой фотографии увеличивает её, одиночный возвращает.</li>"
        "<li>Не забывайте сохранять файл: при закрытии программа напомнит о несохранённых "
        "изменениях.</li>"
        "</ul>"));
    ImageKOPIA = new QLabel(tab);
    ImageKOPIA->setObjectName(QStringLiteral("ImageKOPIA"));
    // The picture is drawn at exactly this size and the label does not scale it, so a change here
    // also changes the width of the right column.
    ImageKOPIA->setPixmap(Artwork::aboutPicture(QSize(450, 240)));
    Button1 = new QPushButton(QStringLiteral("Подсчет количества описаний"), tab);
    Button1->setObjectName(QStringLiteral("Button1"));
    // A hidden widget takes no room in the layout, so the column looks as if it held the picture
    // alone.
    Button1->hide();
    // Passing the tab installs this as its layout. A widget can have only one, so the tab must
    // arrive without a layout of its own.
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(RichEditHELP, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(ImageKOPIA);
    side->addWidget(Button1);
    // Takes up the spare height and keeps the picture at the top.
    side->addStretch();
    layout->addLayout(side);
}

} // namespace verdanta
