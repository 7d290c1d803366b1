// <zorvel-peel>: the viewer, picture only, in any page. The build makes
// this file into zorvel-peel-element.js beside the page; a page loads it
// with a <script src=".../zorvel-peel-element.js"></script> and writes
//   <zorvel-peel keys="u*8" view="fit" angles="30,0"></zorvel-peel>
// The element holds the page (index.html beside this script, or the page
// its src attribute names) in a frame with embed=1 and its attributes as
// the address's parts: the page's module runs apart from the host's.
// Changing an attribute shows the new view. Script interface:
//   element.press('u')   presses one key (as the key syntax writes it)
//   element.state        the panel's figures (label -> text), null until known
//   element.ready        whether the viewer is up and takes keys
//   'change' events      whenever the figures change (event.detail = state)
// all through the page's postMessage interface (hostMessages.js), which a
// plain <iframe> of the page can use just the same.
(function () {
  if (!window.customElements || customElements.get('zorvel-peel'))
    return;
  const script = document.currentScript;
  const defaultPage = new URL('index.html', script && script.src ? script.src : location.href).href;
  const viewParts = ['keys', 'angles', 'spin', 'view', 'zoom', 'shift', 'peel'];

  function frameAddress(element) {
    const page = new URL(element.getAttribute('src') || defaultPage, location.href);
    const parts = ['embed=1'];
    for (const name of viewParts) {
      if (element.hasAttribute(name))
        parts.push(name + '=' + encodeURIComponent(element.getAttribute(name)));
    }
    page.hash = parts.join('&');
    return page;
  }

  function post(element, message) {
    const frame = element.shadowRoot.querySelector('iframe');
    if (frame.contentWindow)
      frame.contentWindow.postMessage(Object.assign({zorvelPeel: 1}, message), element._pageOrigin);
  }

  function heard(element, event) {
    const frame = element.shadowRoot.querySelector('iframe');
    const data = event.data;
    if (event.source !== frame.contentWindow || event.origin !== element._pageOrigin || !data ||
        data.zorvelPeel !== 1 || (data.type !== 'state' && data.type !== 'change'))
      return;
    element._state = data.state;
    element._ready = data.ready === true;
    if (element._ready) {
      for (const key of element._waiting.splice(0))
        post(element, {type: 'press', key: key});
    }
    if (data.type === 'change')
      element.dispatchEvent(new CustomEvent('change', {detail: data.state}));
  }

  function show(element) {
    const address = frameAddress(element);
    const frame = element.shadowRoot.querySelector('iframe');
    element._pageOrigin = address.origin;
    if (frame.getAttribute('src') !== address.href)
      frame.setAttribute('src', address.href);
    frame.title = element.getAttribute('title') || 'Zorvel Peel: the peeled fruit, turned and zoomed with the pointer';
  }

  class ZorvelPeelElement extends HTMLElement {
    static get observedAttributes() { return viewParts.concat(['src', 'title']); }

    constructor() {
      super();
      this._state = null;
      this._ready = false;
      this._waiting = [];
      const root = this.attachShadow({mode: 'open'});
      const style = document.createElement('style');
      style.textContent = ':host { display: block; width: 640px; max-width: 100%; height: 480px; }' +
                          'iframe { display: block; width: 100%; height: 100%; border: 0; }';
      const frame = document.createElement('iframe');
      frame.setAttribute('allow', 'fullscreen; clipboard-write');
      frame.addEventListener('load', () => post(this, {type: 'state?'}));
      root.append(style, frame);
      this._listener = (event) => heard(this, event);
    }

    connectedCallback() {
      window.addEventListener('message', this._listener);
      show(this);
    }

    disconnectedCallback() {
      window.removeEventListener('message', this._listener);
    }

    attributeChangedCallback() {
      if (this.isConnected)
        show(this);
    }

    get state() { return this._state ? Object.assign({}, this._state) : null; }

    get ready() { return this._ready; }

    // Keys pressed before the viewer is up wait for it, in their order.
    press(key) {
      if (this._ready)
        post(this, {type: 'press', key: String(key)});
      else
        this._waiting.push(String(key));
    }
  }

  customElements.define('zorvel-peel', ZorvelPeelElement);
})();
