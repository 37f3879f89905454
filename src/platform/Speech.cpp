#include "platform/Speech.h"

#include <QHash>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace vesk::platform {
namespace {

class QtSpeechEngine final : public SpeechEngine
{
public:
    QtSpeechEngine() : m_tts(new QTextToSpeech()) { m_defaultLocale = m_tts->locale(); m_defaultVoice = m_tts->voice(); }
    ~QtSpeechEngine() override { delete m_tts; }
    void stop() override { m_tts->stop(); }
    QList<QLocale> locales() const override { return m_tts->availableLocales(); }
    void useLocale(const std::optional<QLocale> &locale) override
    {
        if (!locale) {
            m_tts->setLocale(m_defaultLocale);
            m_tts->setVoice(m_defaultVoice);
            return;
        }
        m_tts->setLocale(*locale);
        const QList<QVoice> voices = m_tts->availableVoices();
        if (!voices.isEmpty())
            m_tts->setVoice(voices.constFirst());
    }
    void setRate(double rate) override { m_tts->setRate(rate); }
    void say(const QString &text) override { m_tts->say(text); }
    bool failed() const override { return m_tts->state() == QTextToSpeech::Error; }
    void onFailure(std::function<void()> handler) override
    {
        QObject::connect(m_tts, &QTextToSpeech::stateChanged, m_tts, [handler = std::move(handler)](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error)
                handler();
        });
    }

private:
    QTextToSpeech *m_tts;
    QLocale m_defaultLocale;
    QVoice m_defaultVoice;
};

} // namespace

QString Speaker::voiceCode(const QString &language)
{
    if (language.contains(QLatin1Char('-')))
        return language;
    static const QHash<QString, QString> voices = {
        {QStringLiteral("en"), QStringLiteral("en-US")}, {QStringLiteral("ru"), QStringLiteral("ru-RU")},
        {QStringLiteral("de"), QStringLiteral("de-DE")}, {QStringLiteral("es"), QStringLiteral("es-ES")},
        {QStringLiteral("fr"), QStringLiteral("fr-FR")}, {QStringLiteral("it"), QStringLiteral("it-IT")},
        {QStringLiteral("pt"), QStringLiteral("pt-BR")}, {QStringLiteral("ja"), QStringLiteral("ja-JP")},
        {QStringLiteral("zh"), QStringLiteral("zh-CN")}, {QStringLiteral("ar"), QStringLiteral("ar-SA")},
    };
    return voices.value(language.toLower(), language);
}

void Speaker::whenUnheard(QObject *receiver, std::function<void()> handler)
{
    std::erase_if(m_unheard, [](const auto &entry) { return entry.first.isNull(); });
    m_unheard.emplace_back(receiver, std::move(handler));
}

void Speaker::reportUnheard()
{
    // A handler may add another or close its screen: go over a copy, skipping the gone.
    const auto handlers = m_unheard;
    for (const auto &[receiver, handler] : handlers) {
        if (receiver)
            handler();
    }
}

QtSpeaker::QtSpeaker(std::unique_ptr<SpeechEngine> engine)
{
    if (engine)
        useEngine(std::move(engine));
}

void QtSpeaker::useEngine(std::unique_ptr<SpeechEngine> engine)
{
    m_engine = std::move(engine);
    m_engine->onFailure([this] { reportUnheard(); });
}

QtSpeaker::~QtSpeaker() = default;

bool QtSpeaker::isAvailable()
{
    return !QTextToSpeech::availableEngines().isEmpty();
}

double QtSpeaker::engineRate(float rate)
{
    return std::clamp((double(rate) - 0.5) * 2.0, -1.0, 1.0);
}

std::optional<QLocale> QtSpeaker::matchLocale(const QList<QLocale> &available, const QString &voiceCode)
{
    const QLocale wanted(voiceCode);
    const QString wantedName = QString(voiceCode).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    for (const QLocale &locale : available) {
        if (locale.bcp47Name().toLower() == wantedName || locale.name().replace(QLatin1Char('_'), QLatin1Char('-')).toLower() == wantedName)
            return locale;
    }
    // No voice for that region: another voice of the same language will do.
    if (wanted.language() != QLocale::C && wanted.language() != QLocale::AnyLanguage) {
        for (const QLocale &locale : available) {
            if (locale.language() == wanted.language())
                return locale;
        }
    }
    return std::nullopt;
}

void QtSpeaker::speak(const QString &text, const std::optional<QString> &language, float rate)
{
    if (text.isEmpty())
        return;
    if (!m_engine)
        useEngine(std::make_unique<QtSpeechEngine>());
    // Cut off whatever is being read at once, so quick taps never queue up.
    m_engine->stop();
    std::optional<QLocale> locale;
    if (language && !language->isEmpty())
        locale = matchLocale(m_engine->locales(), voiceCode(*language));
    m_engine->useLocale(locale);
    m_engine->setRate(engineRate(rate));
    m_engine->say(text);
}

bool QtSpeaker::canSpeak() const
{
    return m_engine ? !m_engine->failed() : isAvailable();
}

void QtSpeaker::stop()
{
    // Nothing was ever spoken without an engine, so there is nothing to stop.
    if (m_engine)
        m_engine->stop();
}

} // namespace vesk::platform
