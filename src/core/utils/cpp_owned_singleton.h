#pragma once

class QJSEngine;
class QObject;
class QQmlEngine;

namespace brovan {

// Marks a process-wide object as C++'s for the QML engines: none deletes it with itself.
void keepOwnedByCpp(QObject* object);

// The base of a process-wide QML_SINGLETON whose one object is T::instance(): QML's
// `create` hands every engine that object, marked as C++'s, since the engine would
// otherwise delete it with itself while C++ still holds it. T keeps its constructor
// private, so that the engine cannot make a second object of its own instead.
template <class T>
class CppOwnedSingleton {
public:
    static T* create(QQmlEngine*, QJSEngine*)
    {
        T& object = T::instance();
        keepOwnedByCpp(&object);
        return &object;
    }
};

} // namespace brovan
