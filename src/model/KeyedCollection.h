#pragma once

#include "store/KestrovaError.h"

#include <QString>
#include <memory>
#include <vector>

namespace kestrova {

// The list side of the record classes: items in insertion order, each optionally under a text key
// that is unique without regard to case. Indexes are 0-based. Items live on the heap, so a reference
// returned by add() or item() stays valid until that item is removed.
template <class T> class KeyedCollection {
public:
    class iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit iterator(Inner it) : m_it(it) {}
        T& operator*() const { return **m_it; }
        T* operator->() const { return m_it->get(); }
        iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const iterator& o) const { return m_it != o.m_it; }

    private:
        Inner m_it;
    };

    // A key already present raises KestrovaError 457; an empty key adds the item without a key.
    T& add(T item, const QString& key = QString()) {
        if (!key.isEmpty() && indexOf(key) >= 0)
            throw KestrovaError(
                457, QStringLiteral("This key is already associated with an element of this collection"),
                QStringLiteral("Collection"));
        m_items.push_back(std::make_unique<T>(std::move(item)));
        m_keys.push_back(key);
        return *m_items.back();
    }

    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    int indexOf(const QString& key) const {
        if (key.isEmpty())
            return -1;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    T& item(int index) const { return *m_items.at(checked(index)); }
    T& item(const QString& key) const { return *m_items[checked(indexOf(key))]; }
    QString keyAt(int index) const { return m_keys[checked(index)]; }

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    void remove(int index) {
        const size_t i = checked(index);
        m_items.erase(m_items.begin() + i);
        m_keys.erase(m_keys.begin() + i);
    }
    void remove(const QString& key) { remove(int(checked(indexOf(key)))); }
    void clear() {
        m_items.clear();
        m_keys.clear();
    }

    iterator begin() const { return iterator(m_items.cbegin()); }
    iterator end() const { return iterator(m_items.cend()); }

private:
    size_t checked(int index) const {
        if (index < 0 || index >= count())
            throw KestrovaError(5, QStringLiteral("Invalid procedure call or argument"),
                                QStringLiteral("Collection"));
        return size_t(index);
    }

    std::vector<std::unique_ptr<T>> m_items;
    std::vector<QString> m_keys;
};

} // namespace kestrova
