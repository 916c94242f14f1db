/*
 * Holds the wording, symbols, colours and mock-ups of both tours as lists built in code, and maps
 * the tour and picture enums to strings. steps() picks a list by kind and builds it anew at each
 * call, since nothing here is cached. List order is tour order, because OnboardingGuide addresses
 * a step by its index. Colours stay palette names or fixed values until Accent::resolved is asked
 * for the light or the dark one.
 */
#include "onboarding/OnboardingSteps.h"

#include "designsystem/Palette.h"

namespace zorva {

// A palette name takes precedence over fixed. For green() the name is empty, so both appearances
// give (34, 197, 94); for indigo() the palette is asked with the dark flag.
QColor ZorvaOnboardingStep::Accent::resolved(bool dark) const {
  if (paletteName.isEmpty()) return fixed;
  // When the palette gives no colour for the name, fixed is used. For indigo() and primary() that
  // is a default QColor, which Qt treats as invalid, so their names must exist in the palette.
  return design::resolvePaletteColor(paletteName, dark).value_or(fixed);
}

namespace onboarding {

namespace {

using Visual = ZorvaOnboardingStep::Visual;
using Accent = ZorvaOnboardingStep::Accent;

// The braces fill paletteName, then fixed, in the order the struct declares them. Each of these
// helpers sets one and leaves the other empty, which decides the path resolved() takes.
Accent indigo() { return {QStringLiteral("accentAdaptive"), {}}; }
Accent blue() { return {{}, QColor::fromRgb(10, 132, 255)}; }
Accent green() { return {{}, QColor::fromRgb(34, 197, 94)}; }
Accent primary() { return {QStringLiteral("textPrimary"), {}}; }

// Entries are positional: eyebrow, title, body, icon, accent, bullets, visual. The first four and
// the parts of a bullet are all QString, so swapping two still compiles and shows only on screen.
// Adding or removing a step moves the counter, the rail and the last step's button, as the guide
// derives them from the list.
QList<ZorvaOnboardingStep> appSteps() {
  return {
      {QStringLiteral("Zorva AI"),
       QStringLiteral("Рабочее место для мыслей, файлов и задач"),
       QStringLiteral("Пишите, прикладывайте материалы, включайте голос и держите весь контекст в одном окне."),
       QStringLiteral("sparkles"),
       indigo(),
       {{QStringLiteral("message"), QStringLiteral("Чат"), QStringLiteral("Новый чат для быстрых вопросов и долгих диалогов.")},
        {QStringLiteral("paperclip"), QStringLiteral("Файлы"),
         QStringLiteral("Перетащите документ или картинку прямо в поле ввода.")},
        {QStringLiteral("mic"), QStringLiteral("Голосовой ввод"),
         QStringLiteral("Сначала настройте доступы, потом запускайте через Control.")}},
       Visual::orbit},
      {QStringLiteral("Чат"),
       QStringLiteral("Один чат для поиска, моделей и генерации"),
       QStringLiteral("Спрашивайте, ищите актуальное в интернете, анализируйте файлы и создавайте тексты или изображения."),
       QStringLiteral("text.bubble"),
       blue(),
       {{QStringLiteral("magnifyingglass"), QStringLiteral("Поиск в интернете"),
         QStringLiteral("Ответы с актуальными источниками.")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("Выбор модели"),
         QStringLiteral("Переключайте модель под задачу.")},
        {QStringLiteral("sparkles"), QStringLiteral("Генерация"), QStringLiteral("Тексты, файлы и картинки в одном чате.")}},
       Visual::chat},
      {QStringLiteral("Голос"),
       QStringLiteral("Говорите вместо печати"),
       QStringLiteral("Сначала дайте доступ к микрофону и вставке текста. Потом диктовка работает поверх других приложений."),
       QStringLiteral("waveform"),
       green(),
       {{QStringLiteral("checkmark.shield"), QStringLiteral("Настройка"), QStringLiteral("Разрешите микрофон и вставку текста.")},
        {QStringLiteral("keyboard"), QStringLiteral("Control x2"), QStringLiteral("Двойное нажатие запускает запись.")},
        {QStringLiteral("return"), QStringLiteral("Отправка"),
         QStringLiteral("Нажмите Control еще раз, чтобы вставить распознанный текст.")}},
       Visual::control},
      {QStringLiteral("Медиа"),
       QStringLiteral("Все созданное живет в Медиа"),
       QStringLiteral("Картинки, музыка, видео и файлы сохраняются в одном месте, чтобы быстро открыть или скачать."),
       QStringLiteral("photo.on.rectangle.angled"),
       primary(),
       {{QStringLiteral("photo.stack"), QStringLiteral("Галерея"), QStringLiteral("Все результаты собраны по типам.")},
        {QStringLiteral("music.note"), QStringLiteral("Плеер"), QStringLiteral("Музыка играет, пока вы работаете.")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("Скачать"), QStringLiteral("Сохраняйте нужное на компьютер.")}},
       Visual::media},
      {QStringLiteral("Агент"),
       QStringLiteral("Агент работает сам: браузер, файлы, команды"),
       QStringLiteral("ZudoVada-агент открывает сайты, читает проект, запускает команды и показывает ход работы."),
       QStringLiteral("terminal"),
       primary(),
       {{QStringLiteral("globe"), QStringLiteral("Браузер"), QStringLiteral("Открывает сайты, кликает и проверяет сценарии.")},
        {QStringLiteral("terminal"), QStringLiteral("Терминал"), QStringLiteral("Запускает команды, тесты и сборки.")},
        {QStringLiteral("doc.text"), QStringLiteral("Файлы"), QStringLiteral("Читает и меняет проектные файлы.")}},
       Visual::agent},
  };
}

// Same positional layout as appSteps(). Visual::agent occurs in both tours, so a picture name
// alone does not tell the tour. The guide reads its current step without testing for an empty
// list, so keep at least one.
QList<ZorvaOnboardingStep> agentSteps() {
  return {
      {QStringLiteral("Агент"),
       QStringLiteral("ZudoVada выполняет задачу, а не просто отвечает"),
       QStringLiteral("Опишите результат: агент откроет рабочую среду, построит план и выполнит нужные действия."),
       QStringLiteral("terminal.fill"),
       indigo(),
       {{QStringLiteral("globe"), QStringLiteral("Браузер"), QStringLiteral("Может открыть сайт и проверить сценарий.")},
        {QStringLiteral("terminal"), QStringLiteral("Команды"), QStringLiteral("Запускает инструменты и смотрит результат.")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("Контроль"),
         QStringLiteral("Вы видите ход работы и можете вмешаться.")}},
       Visual::agent},
      {QStringLiteral("Рабочая папка"),
       QStringLiteral("Добавьте проект или начните общую сессию"),
       QStringLiteral("Для кода лучше выбрать папку проекта. Для вопросов без файлов подойдет обычная сессия."),
       QStringLiteral("folder.badge.plus"),
       blue(),
       {{QStringLiteral("folder"), QStringLiteral("Проект"), QStringLiteral("Добавьте папку, чтобы агент видел файлы.")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("Импорт"),
         QStringLiteral("Подключите готовый проект или репозиторий.")},
        {QStringLiteral("plus.message"), QStringLiteral("Сессия"),
         QStringLiteral("Начните отдельную задачу без лишнего контекста.")}},
       Visual::folders},
      {QStringLiteral("Управление"),
       QStringLiteral("Вы можете вмешиваться во время работы"),
       QStringLiteral("Пишите уточнения, меняйте направление, просите остановиться или проверить другой сценарий."),
       QStringLiteral("slider.horizontal.3"),
       green(),
       {{QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("Диалог"),
         QStringLiteral("Уточняйте задачу прямо по ходу выполнения.")},
        {QStringLiteral("sidebar.right"), QStringLiteral("Панель"),
         QStringLiteral("Смотрите задачи, терминал и изменения справа.")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("Проверка"),
         QStringLiteral("Просите запускать тесты или собрать релиз перед финалом.")}},
       Visual::workflow},
  };
}

}  // namespace

// Anything but agent gets the application list. kindName and seenKey split the same way, so a
// third kind would need its own branch in all three.
QList<ZorvaOnboardingStep> steps(ZorvaOnboardingKind kind) {
  return kind == ZorvaOnboardingKind::agent ? agentSteps() : appSteps();
}

QString kindName(ZorvaOnboardingKind kind) {
  return kind == ZorvaOnboardingKind::agent ? QStringLiteral("agent") : QStringLiteral("app");
}

// The inverse of kindName. Matching is exact and case-sensitive: "agent" gives the agent tour,
// while "Agent" or an empty string gives no value, on which setKind and replay do nothing.
std::optional<ZorvaOnboardingKind> kindFromName(const QString& name) {
  if (name == QLatin1String("app")) return ZorvaOnboardingKind::app;
  if (name == QLatin1String("agent")) return ZorvaOnboardingKind::agent;
  return std::nullopt;
}

QString visualName(ZorvaOnboardingStep::Visual visual) {
  switch (visual) {
    case Visual::orbit: return QStringLiteral("orbit");
    case Visual::chat: return QStringLiteral("chat");
    case Visual::control: return QStringLiteral("control");
    case Visual::media: return QStringLiteral("media");
    case Visual::agent: return QStringLiteral("agent");
    case Visual::folders: return QStringLiteral("folders");
    case Visual::workflow: return QStringLiteral("workflow");
  }
  // Reached only by a value outside the enum. Without a default case, compilers that check enum
  // switches can point out a new visual that has no name.
  return {};
}

// Keep these strings stable: the flag is stored under them, so a renamed key would no longer find
// an earlier value. The guide stores true when a tour ends, OnboardingReplay stores false.
QString seenKey(ZorvaOnboardingKind kind) {
  return kind == ZorvaOnboardingKind::agent ? QStringLiteral("hasSeenAgentOnboarding")
                                            : QStringLiteral("hasSeenAppOnboarding");
}

}  // namespace onboarding
}  // namespace zorva
