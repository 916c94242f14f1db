#include "platform/SharedGlContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QThread>

#include <memory>
#include <thread>

QT_BEGIN_NAMESPACE
// Qt's global share context: exported by Qt GUI, and set the same way by the
// web engine and by QGuiApplication for Qt::AA_ShareOpenGLContexts.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace zorva::sharedgl {

namespace {

QOpenGLContext* context = nullptr;
std::unique_ptr<std::thread> maker;

void destroyContext() {
  if (maker && maker->joinable()) maker->join();
  maker.reset();
  if (context && qt_gl_global_share_context() == context) qt_gl_set_global_share_context(nullptr);
  delete context;
  context = nullptr;
}

// Runs inside the application object's construction, once the platform is
// connected and before the web engine's and QGuiApplication's own checks for
// a share context, which then find this one.
void startMaking() {
  if (qt_gl_global_share_context() || context) return;
  context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  qt_gl_set_global_share_context(context);
  QThread* windowThread = QThread::currentThread();
  maker = std::make_unique<std::thread>([windowThread] {
    context->create();
    // The context's group is made on this thread; it must outlive it.
    if (QOpenGLContextGroup* group = context->shareGroup()) group->moveToThread(windowThread);
  });
  qAddPostRoutine(destroyContext);
}

}  // namespace

void prepareInBackground() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Pre-routines run newest first, so this one runs before the web engine's.
  qAddPreRoutine(startMaking);
}

void waitUntilReady() {
  // Without GL here the context stays unmade, as the web engine leaves its
  // own: its place is taken, so the web engine, loaded later on whatever
  // thread, never tries to make one itself.
  if (maker && maker->joinable()) maker->join();
  maker.reset();
}

}  // namespace zorva::sharedgl
