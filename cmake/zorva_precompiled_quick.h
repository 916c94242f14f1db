// The precompiled headers of the QML modules and the tests: the core's set and
// Qt Quick's. Qt Test stays out: its headers read macros whose values differ
// from one test folder to the next, and a precompiled header built with other
// values would be refused.
#pragma once

#include "zorva_precompiled.h"

#ifdef __cplusplus
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>
#include <QtQml/qqmlprivate.h>
#endif
