#include "App/StatusBarController.h"

StatusBarController::StatusBarController(AppSettings& settings, Callbacks callbacks, QObject* parent)
    : QObject(parent), m_settings(settings), m_callbacks(std::move(callbacks))
{
}
